#include "consulta_del_compendio.h"

#include "piezas/detalle.h"

namespace tavia::compendio {

EstadoDeLaLista conRespuesta(EstadoDeLaLista estado, qint64 desde, const Consulta &consulta,
                             const svc::ResponseModel<CausasResultado> &respuesta) {
    if (!respuesta.hasErrors() && respuesta.data) {
        estado.textoFirme = consulta.texto;
        estado.error.reset();
        if (desde < 1 || !estado.resultado) {
            estado.resultado = *respuesta.data;
            estado.consultaDelResultado = consulta;
        } else {
            estado.resultado = estado.resultado->conMas(*respuesta.data);
        }
        return estado;
    }
    estado.error = loQueDijo(respuesta.messages, kNoSePudoConsultar);
    if (desde == 0) {
        estado.resultado.reset();
        estado.consultaDelResultado.reset();
    }
    return estado;
}

EstadoDeLaLista conFallo(EstadoDeLaLista estado) {
    estado.error = kNoSePudoConsultar;
    return estado;
}

bool puedeCargarMas(const EstadoDeLaLista &estado, const Consulta &enPantalla) {
    return estado.resultado && estado.resultado->siguiente && estado.consultaDelResultado == enPantalla;
}

} // namespace tavia::compendio
