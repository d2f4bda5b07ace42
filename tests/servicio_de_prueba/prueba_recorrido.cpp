// A walk through the local service as a new user meets it, over HTTP and read by the client's own
// clients and readers, so that each record is judged as the program reads it: every subject's case
// list at its default filters, page by page, and every case in it with its rulings, readings,
// documents and similar cases; each figure of the statistics of every subject and the cases behind
// it; every norm of the first page of the legislation with its index, its articles, their wordings
// and consultations; each user's followed cases; every conversation of each user with the sources
// and citations of its answers. Whatever does not open, and every count that disagrees with what
// opens behind it, is a failure; one run lists them all.
#include "entorno.h"
#include "esperar.h"

#include "citas.h"
#include "destino_citado.h"
#include "formulas.h"
#include "lo_que_se_sabe.h"
#include "marcado.h"
#include "piezas/formato.h"
#include "piezas/marcas.h"
#include "proxy/causa.h"
#include "proxy/chat.h"
#include "proxy/compendio.h"
#include "proxy/jurimetria.h"
#include "proxy/normativa.h"
#include "proxy/normativa_versiones.h"
#include "proxy/pdf_del_servidor.h"
#include "proxy/radar.h"
#include "radar_muestras.h"
#include "servicio.h"
#include "texto_con_tablas.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <exception>
#include <functional>

using namespace Qt::StringLiterals;
using namespace tavia;

namespace {

const QStringList kUsuarios{u"ana.torres@torresasociados.ec"_s, u"luis.mera@meraycia.ec"_s,
                            u"pedro.salazar@gmail.com"_s};

// The first number of a text as the user reads it ("1.418 causas", "22 de 40 con fallo de fondo").
std::optional<qint64> primerNumero(const QString &texto) {
    static const QRegularExpression numero(u"^\\d[\\d.]*(?!\\d|%)"_s);
    const auto m = numero.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured().remove(u'.').toLongLong();
}

// Runs a call, keeping what it raised as a failure of `que`; none when it raised.
template <typename T> std::optional<T> intentar(QStringList &fallos, const QString &que, QCoro::Task<T> t) {
    try {
        return pruebas::esperar(std::move(t));
    } catch (const std::exception &e) {
        fallos.append(que + u": "_s + QString::fromUtf8(e.what()));
    }
    return std::nullopt;
}

class Recorrido {
public:
    QStringList fallos;

    void fallo(const QString &que) { fallos.append(que); }

    // A case opens its card, and so do its rulings, their documents, the articles their readings
    // cite and the case a ruling comes from. Each case is walked once.
    bool causa(const QString &id, const QString &desde) {
        if (const auto ya = _causas.constFind(id); ya != _causas.constEnd())
            return *ya;
        _causas.insert(id, false);
        const auto r = intentar(fallos, u"causa "_s + id, _causa.causa(id));
        if (!r)
            return false;
        if (!r->data || r->data->causa != id) {
            fallo(u"la causa %1 (%2) no abre"_s.arg(id, desde));
            return false;
        }
        _causas.insert(id, true);
        const compendio::Causa &c = *r->data;
        rotulado(c.rotulos, c.resultadoDeLaDemanda, u"la causa "_s + id);
        rotulado(c.rotulos, codigoDeCasacion(c.resultadoDelRecurso), u"la causa "_s + id);
        for (const auto &res : c.resoluciones) {
            const QString cual = u"la resolución %1 de la causa %2"_s.arg(res.idActuacion).arg(id);
            rotulado(res.rotulos, res.resultadoDeLaDemanda, cual);
            if (res.etapa == u"casación")
                rotulado(res.rotulos, codigoDeCasacion(res.resultadoDelRecurso), cual);
            const auto ficha = pruebas::esperar(_causa.ficha(res.idActuacion));
            if (!ficha)
                fallo(cual + u" no tiene ficha"_s);
            else if (ficha->causa != id)
                fallo(cual + u" tiene la ficha de la causa "_s + ficha->causa);
            const auto documento = intentar(fallos, cual, _causa.documento(res.idActuacion));
            if (documento && documento->data != res.documentoUrl)
                fallo(cual + u": su documento no es el que la causa nombra"_s);
            if (res.documentoUrl)
                pdfDelSitio(*res.documentoUrl, cual);
            if (res.lectura)
                lectura(*res.lectura, cual);
            if (res.juicioDeOrigen && res.juicioDeOrigen->idJuicio)
                causa(*res.juicioDeOrigen->idJuicio, cual);
        }
        if (!c.resoluciones.isEmpty()) {
            const auto informe = pruebas::esperar(_causa.informe(id));
            if (!informe)
                fallo(u"el informe de la causa "_s + id);
        }
        return true;
    }

    // The row of a list and the case it opens tell the same story; the row's results read in the
    // words of its subject, as the page's labels give them.
    void fila(const compendio::CausaFila &f, const QMap<QString, compendio::Rotulos> &rotulosDeLaPagina) {
        const compendio::Rotulos rotulos =
            rotulosDeLaPagina.value(f.idMateria.value_or(QString()), compendio::Rotulos::porDefecto());
        const QString laFila = u"la fila de la causa "_s + f.causa;
        rotulado(rotulos, f.resultadoDeLaDemanda, laFila);
        rotulado(rotulos, codigoDeCasacion(f.resultadoDelRecurso), laFila);
        for (const auto &e : f.resultadosPorEtapa)
            if (e.etapa == u"instancia")
                rotulado(rotulos, e.codigo, laFila);
            else if (e.etapa == u"casación")
                rotulado(rotulos, codigoDeCasacion(e.codigo), laFila);
        if (!causa(f.causa, u"listada"_s))
            return;
        // The list counts every ruling, those not reviewed yet included.
        const auto r = pruebas::esperar(_causaCompleta.causa(f.causa));
        const compendio::Causa &c = *r.data;
        if (f.actor != c.actor || f.demandado != c.demandado || f.tribunal != c.tribunal ||
            f.categorias != c.categorias || f.resultadoDeLaDemanda != c.resultadoDeLaDemanda ||
            f.estadoDeCasacion != c.estadoDeCasacion || f.resoluciones.size() != c.resoluciones.size())
            fallo(u"la fila de la causa %1 no cuenta lo mismo que su ficha"_s.arg(f.causa));
    }

    // A result code the case gives reads as the label its subject words it with, not as the code.
    void rotulado(const compendio::Rotulos &rotulos, const std::optional<QString> &codigo,
                  const QString &de) {
        if (!codigo || codigo->isEmpty())
            return;
        const bool conRotulo =
            std::any_of(rotulos.resultados.begin(), rotulos.resultados.end(), [&](const auto &e) {
                return e.codigo == *codigo && e.etiqueta && !e.etiqueta->trimmed().isEmpty();
            });
        if (!conRotulo)
            fallo(u"%1 da el resultado «%2», que su materia no rotula"_s.arg(de, *codigo));
    }

    // The cassation's result as a code to label; a sentence the service words itself ("Casa la
    // sentencia") is shown as it comes and needs none.
    static std::optional<QString> codigoDeCasacion(const std::optional<QString> &resultado) {
        if (!resultado || resultado->contains(u' '))
            return std::nullopt;
        return resultado;
    }

    void similares(const QString &id) {
        for (const QString &eje : {u"todo"_s, u"argumentos"_s, u"criterio"_s, u"jurisprudencia"_s}) {
            const auto r = intentar(fallos, u"similares de "_s + id, _causa.similares(id, eje));
            if (!r || !r->data)
                continue; // an axis the service says it cannot compare by
            for (const auto &s : r->data->similares)
                causa(s.causa, u"similar a "_s + id);
        }
    }

    void pdfDelSitio(const QString &ruta, const QString &de) {
        if (_pdfs.contains(ruta))
            return;
        _pdfs.insert(ruta);
        if (!pruebas::esperar(PdfDelServidor::delSitio(ruta)))
            fallo(u"el PDF %1 (%2)"_s.arg(ruta, de));
    }

    void pdfEn(const QString &direccion, const QString &de) {
        if (_pdfs.contains(direccion))
            return;
        _pdfs.insert(direccion);
        if (!pruebas::esperar(PdfDelServidor::deDireccion(direccion)))
            fallo(u"el PDF %1 (%2)"_s.arg(direccion, de));
    }

    bool norma(const QString &slug, const QString &de) {
        if (const auto ya = _normas.constFind(slug); ya != _normas.constEnd())
            return *ya;
        const auto r = intentar(fallos, u"norma "_s + slug, _normativa.norma(slug));
        const bool abre = r && r->data && r->data->fila.norma == slug;
        _normas.insert(slug, abre);
        if (!abre) {
            fallo(u"la norma %1 (%2) no abre"_s.arg(slug, de));
            return false;
        }
        const normativa::NormativaNorma &n = *r->data;
        if (n.documentoUrl)
            pdfDelSitio(*n.documentoUrl, slug);
        if (n.fila.origen)
            pdfEn(*n.fila.origen, slug);
        pronunciamientos(n.pronunciamientos, slug);
        return true;
    }

    void pronunciamientos(const QList<normativa::Pronunciamiento> &lista, const QString &de) {
        for (const auto &p : lista) {
            if (p.documento)
                pdfEn(*p.documento, de);
            if (p.causa && p.actuacion) {
                if (causa(*p.causa, de)) {
                    const auto f = pruebas::esperar(_causaCompleta.ficha(*p.actuacion));
                    if (!f || f->causa != *p.causa)
                        fallo(u"la sentencia %1 que %2 cita no es de la causa %3"_s.arg(*p.actuacion)
                                  .arg(de, *p.causa));
                }
            }
        }
    }

    // An article by norm and number (at a date, as the readings give it) exists.
    bool articulo(const QString &slug, const QString &numero, const QString &de,
                  const std::optional<QString> &al = std::nullopt) {
        const QString clave = slug + u'|' + numero + u'|' + al.value_or(QString());
        if (const auto ya = _articulos.constFind(clave); ya != _articulos.constEnd())
            return *ya;
        const auto r =
            intentar(fallos, u"artículo %1 %2"_s.arg(numero, slug), _normativa.articulo(slug, numero, al));
        const bool existe = r && r->data;
        _articulos.insert(clave, existe);
        if (!existe)
            fallo(u"el artículo %1 de %2 (%3) no abre"_s.arg(numero, slug, de));
        return existe;
    }

    void lectura(const compendio::Lectura &l, const QString &de) {
        const auto tramo = [&](const compendio::Tramo &t) {
            if (t.slug && t.articulo)
                articulo(*t.slug, *t.articulo, de, t.aFecha);
        };
        const auto norma = [&](const compendio::Norma &n) {
            if (n.slug && n.articulo)
                articulo(*n.slug, *n.articulo, de, n.aFecha);
            else if (n.slug)
                this->norma(*n.slug, de);
        };
        for (const auto &t : l.objetoTramos)
            tramo(t);
        for (const auto &f : l.fundamento)
            for (const auto &t : f.tramos)
                tramo(t);
        for (const auto &a : {l.argumentosActor, l.argumentosDemandado})
            if (a)
                for (const auto &n : a->normativa)
                    norma(n);
        if (l.normaDecisiva)
            norma(*l.normaDecisiva);
    }

    // An article read by id, with the links it carries.
    void articuloPorId(qint64 id, const QString &de) {
        if (_porId.contains(id))
            return;
        _porId.insert(id);
        const auto r = intentar(fallos, u"artículo %1"_s.arg(id), _normativa.articuloPorId(id));
        if (!r || !r->data) {
            fallo(u"el artículo %1 (%2) no abre"_s.arg(id).arg(de));
            return;
        }
        const normativa::Articulo &a = *r->data;
        const QString cual = u"el art. %1 de %2"_s.arg(a.numero, a.norma);
        leerPiezas(a.texto);
        for (const auto &v : a.vecinos)
            if (v.id && !_indice.contains(*v.id))
                fallo(cual + u": su vecino %1 no está en el índice"_s.arg(*v.id));
        for (const auto &h : a.hermanos)
            if (!_indice.contains(h.id))
                fallo(cual + u": su hermano %1 no está en el índice"_s.arg(h.id));
        pronunciamientos(a.pronunciamientos, cual);
        if (a.redaccionDeHoy && a.redaccionDeHoy->reformadaPor)
            norma(*a.redaccionDeHoy->reformadaPor, cual);
        const auto linea = intentar(fallos, cual, _normativa.versiones(a.norma, a.numero));
        if (linea && linea->data)
            for (const auto &v : linea->data->versiones) {
                const auto version = intentar(fallos, cual, _normativa.version(v.id));
                if (!version || !version->data)
                    fallo(cual + u": su redacción %1 no abre"_s.arg(v.id));
                else
                    leerPiezas(version->data->texto);
                if (v.fuente)
                    pdfEn(*v.fuente, cual);
            }
    }

    void consulta(qint64 id, const QString &de) {
        if (_consultas.contains(id))
            return;
        _consultas.insert(id);
        const auto r = intentar(fallos, u"consulta %1"_s.arg(id), _normativa.consulta(id));
        if (!r || !r->data) {
            fallo(u"la consulta %1 (%2) no abre"_s.arg(id).arg(de));
            return;
        }
        const QString cual = u"la consulta %1"_s.arg(id);
        for (const auto &n : r->data->fila.normas) {
            if (n.norma && n.articulo)
                articulo(*n.norma, *n.articulo, cual);
            else if (n.norma)
                norma(*n.norma, cual);
        }
        if (r->data->norma && r->data->articulo)
            articulo(*r->data->norma, *r->data->articulo, cual);
        if (r->data->origenPdf)
            pdfDelSitio(*r->data->origenPdf, cual);
    }

    // A norm's index, every page, and every article in it.
    void indice(const QString &slug) {
        QList<qint64> ids;
        std::optional<qint64> desde = 0;
        while (desde) {
            const auto r = intentar(fallos, u"índice de "_s + slug, _normativa.articulado(slug, *desde));
            if (!r || !r->data)
                break;
            for (const auto &a : r->data->articulos) {
                ids.append(a.id);
                _indice.insert(a.id);
            }
            desde = r->data->siguiente;
            if (r->data->total != 0 && !desde && ids.size() != r->data->total)
                fallo(u"el índice de %1 cuenta %2 artículos y lista %3"_s.arg(slug)
                          .arg(r->data->total)
                          .arg(ids.size()));
        }
        for (const qint64 id : ids)
            articuloPorId(id, slug);
    }

    // Every page of the tax authority's consultations, and each one.
    void consultas() {
        normativa::FiltrosDeConsultas filtros;
        qint64 listadas = 0, total = -1;
        for (std::optional<qint64> desde = 0; desde;) {
            filtros.desde = *desde;
            const auto r = intentar(fallos, u"consultas"_s, _normativa.consultas(std::nullopt, 50, filtros));
            if (!r || !r->data)
                break;
            total = r->data->total;
            for (const auto &c : r->data->filas) {
                ++listadas;
                consulta(c.consulta, u"la lista de consultas"_s);
            }
            desde = r->data->siguiente;
        }
        if (listadas != total)
            fallo(u"la lista de consultas cuenta %1 y lista %2"_s.arg(total).arg(listadas));
    }

    // A destination of an answer's sources opens what it names, as the sources panel opens it.
    void destino(const chat::DestinoCitado &d, const QString &de) {
        const QString cual = u"«%1» (%2)"_s.arg(d.titulo, de);
        if (d.nombreDeNorma && !d.norma) {
            const auto slug = pruebas::esperar(chat::LoQueSeSabe::slugDeLaNorma(*d.nombreDeNorma));
            if (!slug) {
                fallo(cual + u": ninguna norma se llama así"_s);
                return;
            }
            if (d.numero)
                articulo(*slug, *d.numero, cual);
            return;
        }
        if (d.norma && d.numero)
            articulo(*d.norma, *d.numero, cual);
        else if (d.norma)
            norma(*d.norma, cual);
        else if (d.idArticulo)
            articuloPorId(*d.idArticulo, cual);
        else if (d.idConsulta)
            consulta(*d.idConsulta, cual);
        else if (d.idActuacion) {
            const auto f = pruebas::esperar(_causaCompleta.ficha(*d.idActuacion));
            if (!f)
                fallo(cual + u": la sentencia no tiene ficha"_s);
            else
                causa(f->causa, cual);
        } else if (d.causa) {
            if (causa(*d.causa, cual) && pruebas::esperar(_causaCompleta.tieneFicha(*d.causa)) != true)
                fallo(cual + u": la causa no tiene ficha"_s);
        } else {
            fallo(cual + u": no lleva a ninguna parte"_s);
        }
    }

    // The labels stored with a turn describe the records they name.
    void rotulos(const chat::RotulosDelTurno &r, const QString &de) {
        // An article's label names it by norm and number, and by the id the service gives it.
        const auto articulos = [&](const QList<chat::RotuloDeArticulo> &lista) {
            for (const auto &a : lista) {
                const QString slug = a.norma.norma;
                if (!pruebas::esperar(chat::LoQueSeSabe::articulo(slug, a.numero)))
                    fallo(u"%1: el rótulo del art. %2 de %3"_s.arg(de, a.numero, slug));
                if (!a.idPedido)
                    continue;
                const auto porId = pruebas::esperar(chat::LoQueSeSabe::articuloPorId(*a.idPedido));
                if (!porId || porId->norma != slug || porId->numero != a.numero)
                    fallo(u"%1: el artículo %2 no es el art. %3 de %4 que su rótulo dice"_s.arg(de)
                              .arg(*a.idPedido)
                              .arg(a.numero, slug));
            }
        };
        articulos(r.articulos);
        articulos(r.articulosPorId);
        for (const auto &n : r.normas)
            norma(n.norma, de);
        for (const auto &c : r.consultas) {
            const auto f = pruebas::esperar(chat::LoQueSeSabe::consulta(c.id));
            if (!f || (c.oficio && f->fila.oficio != c.oficio))
                fallo(u"%1: la consulta %2 no es la de su rótulo"_s.arg(de).arg(c.id));
        }
        for (const auto &s : r.sentencias) {
            const auto f = pruebas::esperar(_causaCompleta.ficha(s.idActuacion));
            if (!f || f->causa != s.causa || (s.sentido && f->sentido != s.sentido) ||
                (s.fecha && f->fecha != s.fecha))
                fallo(u"%1: la sentencia %2 no es la de su rótulo (causa %3)"_s.arg(de)
                          .arg(s.idActuacion)
                          .arg(s.causa));
        }
        for (const auto &c : r.causas)
            if (pruebas::esperar(_causaCompleta.tieneFicha(c.causa)) != c.tieneSentencia)
                fallo(u"%1: el rótulo de la causa %2 dice si tiene sentencia al revés"_s.arg(de, c.causa));
    }

    compendio::CompendioCausa &clienteDeCausas() { return _causa; }

    // The text the article of a norm shows when a link opens it; none when it does not open.
    std::optional<QString> textoDelArticulo(const QString &slug, const QString &numero, const QString &de) {
        if (!articulo(slug, numero, de))
            return std::nullopt;
        const auto r = pruebas::esperar(_normativa.articulo(slug, numero));
        return r.data ? r.data->texto : std::nullopt;
    }

    // The kinds of piece the legal texts read hold, as the legal-text renderer cuts them.
    QSet<normativa::ClaseDePieza> piezas;
    void leerPiezas(const std::optional<QString> &texto) {
        if (texto)
            for (const auto &p : normativa::piezasDelTexto(*texto))
                piezas.insert(p.clase);
    }

private:
    compendio::CompendioCausa _causa;
    compendio::CompendioCausa _causaCompleta{{.soloRevisadas = false}};
    normativa::NormativaApi _normativa;
    QHash<QString, bool> _causas, _normas, _articulos;
    QSet<qint64> _porId, _consultas, _indice;
    QSet<QString> _pdfs;
};

// Every failure on a line of its own, so that one run tells them all.
void informar(const QStringList &fallos) {
    for (const QString &f : fallos)
        qWarning().noquote() << f;
    QVERIFY2(fallos.isEmpty(),
             qPrintable(u"%1 fallos, cada uno en una línea de arriba"_s.arg(fallos.size())));
}

// A text as its words read: without inline marks, its blanks made one.
QString enPalabras(const QString &texto) {
    QString plano;
    for (const auto &p : marcas::partir(texto))
        plano += p.texto;
    return plano.simplified();
}

// Whether the quoted passage stands in the text: each stretch between the passage's ellipses, in
// order, whatever the blanks and marks around its words.
bool estaEn(const QString &pasaje, const QString &texto) {
    static const QRegularExpression elipsis(u"[\\[(]?(?:…|\\.\\.\\.)[\\])]?"_s);
    static const QRegularExpression comillas(u"^[«“\"]|[»”\"]$"_s);
    const QString donde = enPalabras(texto);
    QString citado = enPalabras(pasaje);
    citado.remove(comillas);
    qsizetype desde = 0;
    for (const QString &tramo : citado.split(elipsis)) {
        const QString t = tramo.trimmed();
        if (t.isEmpty())
            continue;
        const qsizetype en = donde.indexOf(t, desde);
        if (en < 0)
            return false;
        desde = en + t.size();
    }
    return true;
}

// A quote whose last line names its source ("— art. 33 de la Constitución") quotes the article its
// verified citation there opens, word for word: a lawyer who follows the link finds those words.
void citasTextuales(Recorrido &r, const chat::ChatMensaje &m, const QString &de) {
    for (const auto &t : chat::trozos(m.texto.split(u'\n'))) {
        if (t.clase != chat::Clase::cita || t.lineas.size() < 2 ||
            !t.lineas.last().trimmed().startsWith(u'—'))
            continue;
        const QString fuente = t.lineas.last();
        const QString pasaje = t.lineas.mid(0, t.lineas.size() - 1).join(u'\n');
        std::optional<chat::DestinoCitado> articulo;
        for (const auto &e : m.enlaces.value_or(QList<chat::EnlaceComprobado>()))
            if (const auto d = chat::destinoDeEnlace(e);
                d && d->norma && d->numero && fuente.contains(e.cita))
                articulo = d;
        if (!articulo) {
            r.fallo(u"%1: la cita textual «%2» no enlaza el artículo que nombra"_s.arg(de, fuente.trimmed()));
            continue;
        }
        const QString cual = u"el art. %1 de %2"_s.arg(*articulo->numero, *articulo->norma);
        const auto texto = r.textoDelArticulo(*articulo->norma, *articulo->numero, de);
        if (texto && !estaEn(pasaje, *texto))
            r.fallo(u"%1: «%2» no está en el texto que sirve %3"_s.arg(de, enPalabras(pasaje), cual));
    }
}

// An answer's readings, verified links, labels, "Fuentes" list and cited case numbers lead to
// records the service serves; its quotes are in the articles they name; a report answer has its PDF.
void respuesta(Recorrido &r, const chat::Chat &cliente, qint64 conversacion, const chat::ChatMensaje &m) {
    static const QRegularExpression numeroDeCausa(u"\\b\\d{13,17}\\b"_s);
    if (m.quien != chat::ChatQuien::tavia || m.estado != chat::EstadoDelTurno::listo)
        return;
    const QString de = u"la respuesta %1 de la conversación %2"_s.arg(m.id).arg(conversacion);
    for (const auto &d : chat::destinosDelTurno(m))
        r.destino(d, de);
    if (m.enlaces) {
        for (const auto &e : *m.enlaces) {
            const auto d = chat::destinoDeEnlace(e);
            if (!d) {
                r.fallo(u"%1: la cita «%2» no lleva a ninguna parte"_s.arg(de, e.cita));
                continue;
            }
            r.destino(*d, de);
            if (e.posiciones.isEmpty())
                r.fallo(u"%1: la cita «%2» no está en el texto"_s.arg(de, e.cita));
            for (const auto &p : e.posiciones)
                if (m.texto.mid(p.inicio, p.fin - p.inicio) != e.cita)
                    r.fallo(u"%1: la cita «%2» no está donde dice"_s.arg(de, e.cita));
        }
    }
    if (m.rotulos)
        r.rotulos(*m.rotulos, de);
    citasTextuales(r, m, de);
    for (auto it = numeroDeCausa.globalMatch(m.texto); it.hasNext();)
        r.destino(chat::destinoDeCausa(it.next().captured()), de);
    if (m.informe && m.idConversacionTurno &&
        !pruebas::esperar(cliente.informe(conversacion, *m.idConversacionTurno)))
        r.fallo(de + u": su informe en PDF"_s);
}

} // namespace

class PruebaRecorrido : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void compendio();
    void jurimetria();
    void normativa();
    void radar();
    void conversaciones();
    void guiones();

private:
    std::unique_ptr<pruebas::Entorno> _e;
};

void PruebaRecorrido::init() {
    paraPruebas::reiniciarLoQueSeSabe();
    _e = std::make_unique<pruebas::Entorno>();
    _e->iniciarSesion();
}

void PruebaRecorrido::cleanup() {
    _e.reset();
    paraPruebas::reiniciarLoQueSeSabe();
}

// Every subject's list at its default filters, every page of it, and each case in it.
void PruebaRecorrido::compendio() {
    Recorrido r;
    const compendio::Compendio compendio;
    const auto primera = pruebas::esperar(compendio.causas(0, {}, QString(), 1));
    QVERIFY(primera.data);
    QStringList materias;
    for (const auto &m : primera.data->facetas.materia)
        materias.append(m.valor);
    QCOMPARE(materias.size(), 4);
    for (const QString &materia : materias) {
        compendio::FiltrosPuestos filtros;
        filtros.materia = materia;
        std::optional<qint64> desde = 0;
        qint64 listadas = 0, total = -1;
        bool techo = false;
        while (desde) {
            const auto p = pruebas::esperar(compendio.causas(*desde, filtros, QString(), 30));
            QVERIFY(p.data);
            total = p.data->total;
            techo = p.data->totalAlcanzaElTecho;
            for (const auto &f : p.data->filas) {
                ++listadas;
                r.fila(f, p.data->rotulosPorMateria);
                r.similares(f.causa);
            }
            desde = p.data->siguiente;
        }
        if (techo ? listadas < total : listadas != total)
            r.fallo(u"la materia %1 cuenta %2 causas y lista %3"_s.arg(materia).arg(total).arg(listadas));
    }
    // The cases written by hand, listed or not, are records the service serves as well.
    for (const QString &fixture : {u"causas/causas.json"_s, u"causas/fichas.json"_s}) {
        const boost::json::value escritas = prueba::ServicioDePrueba::fixture(fixture);
        for (const auto &c : escritas.at("Causas").as_object())
            r.causa(QString::fromUtf8(c.key().data(), qsizetype(c.key().size())), u"escrita a mano"_s);
    }
    informar(r.fallos);
}

// Each figure of each subject's statistics, as the page draws it, counts the cases that open
// behind it.
void PruebaRecorrido::jurimetria() {
    Recorrido r;
    const jurimetria::Jurimetria cliente;
    const compendio::Compendio compendio;
    for (const QString &materia : {u"36"_s, u"37"_s, u"38"_s, u"100"_s}) {
        compendio::FiltrosPuestos puestos;
        puestos.materia = materia;
        const jurimetria::JurimetriaFiltro filtro{QString(), puestos, false};
        const auto o = pruebas::esperar(cliente.observatorio(filtro));
        QVERIFY(o.data);
        const jurimetria::JurimetriaObservatorio &ob = *o.data;
        if (ob.materia != materia)
            r.fallo(u"la jurimetría de la materia %1 responde por la materia %2"_s.arg(
                materia, ob.materia.value_or(QString())));
        if (ob.comparables > 0 &&
            (!ob.cabeceraEs || !ob.cabeceraEs->startsWith(formato::miles(ob.comparables))))
            r.fallo(
                u"la cabecera de la materia %1 no cuenta sus %2 causas"_s.arg(materia).arg(ob.comparables));
        if (ob.favorables.aplica && !ob.favorablesA)
            r.fallo(u"la materia %1 no dice a quién favorecen sus fallos"_s.arg(materia));
        // A result reads here as the subject's own cases word it.
        const compendio::Rotulos rotulos =
            ob.rotulosPorMateria.value(materia, compendio::Rotulos::porDefecto());
        for (const auto &g : ob.resultado)
            for (const auto &e : rotulos.resultados)
                if (g.codigo && e.codigo == g.codigo && e.etiqueta && g.etiqueta != *e.etiqueta)
                    r.fallo(u"la materia %1 llama «%2» al resultado que sus causas llaman «%3»"_s.arg(
                        materia, g.etiqueta, *e.etiqueta));

        const auto contar = [&](const std::optional<jurimetria::Apertura> &a,
                                std::optional<qint64> esperadas) {
            if (!a)
                return;
            if (!esperadas)
                esperadas = primerNumero(a->subtitulo);
            const QString cual =
                u"la cifra «%1 · %2» de la materia %3"_s.arg(a->titulo, a->subtitulo, materia);
            if (!esperadas) {
                r.fallo(cual + u" no dice cuántas causas abre"_s);
                return;
            }
            const auto cuerpo = jurimetria::FiltroDeLaCifra::deLaJurimetria(filtro, a->extras, std::nullopt);
            qint64 listadas = 0, total = -1;
            bool techo = false;
            std::optional<qint64> desde = 0;
            while (desde) {
                const auto p = pruebas::esperar(compendio.causasDeLaCifra(*desde, cuerpo, QString()));
                if (!p.data) {
                    r.fallo(cual + u": la lista no llega"_s);
                    return;
                }
                total = p.data->total;
                techo = p.data->totalAlcanzaElTecho;
                for (const auto &f : p.data->filas)
                    listadas += r.causa(f.causa, cual) ? 1 : 0;
                desde = p.data->siguiente;
            }
            if (total != *esperadas && !(techo && *esperadas > total))
                r.fallo(u"%1 cuenta %2 y la lista dice %3"_s.arg(cual).arg(*esperadas).arg(total));
            if (techo ? listadas < total : listadas != total)
                r.fallo(u"%1: abren %2 de %3"_s.arg(cual).arg(listadas).arg(total));
        };

        for (const auto &c : jurimetria::cajasDe(ob))
            if (c.rotulo != u"Duración"_s) // counts years, not cases
                contar(c.apertura, std::nullopt);
        const bool corte = jurimetria::modoDeTendencia(ob) == jurimetria::ModoDeTendencia::corte;
        if (jurimetria::modoDeTendencia(ob) != jurimetria::ModoDeTendencia::ninguna)
            if (const auto t = jurimetria::tendenciaDe(ob.porAnio, corte, ob.favorablesA.value_or(QString())))
                for (const auto &a : t->anios) {
                    contar(jurimetria::aperturaDelAnio(*t, a), std::nullopt);
                    for (const auto &s : t->series)
                        if (s.cifra(a).porciento)
                            contar(jurimetria::aperturaDelValor(s, a), jurimetria::favorablesDe(s.cifra(a)));
                }
        QSet<QString> todas;
        for (const auto &g : ob.categorias)
            todas.insert(g.madre ? g.codigo.value_or(QString()).section(u'.', 0, 0)
                                 : g.codigo.value_or(g.etiqueta));
        for (const auto &f :
             jurimetria::filasDeCategorias(ob.categorias, ob.ramas, ob.comparables, todas, true).filas)
            contar(f.abrir, std::nullopt);
        for (const auto &f : jurimetria::filasDelRanking(u"Resultado global"_s, ob.resultado, false).filas)
            contar(f.abrir, std::nullopt);
        if (!ob.noAplica.contains(u"enCasacion"_s))
            for (const auto &f :
                 jurimetria::filasDelRanking(u"Resultado en casación"_s, ob.enCasacion, true).filas)
                contar(f.abrir, std::nullopt);
        if (!ob.noAplica.contains(u"porTribunal"_s)) {
            QSet<QString> abiertos;
            for (const auto &g :
                 jurimetria::gruposDeTribunales(ob.porTribunal, ob.favorablesA.value_or(QString()), {}))
                abiertos.insert(g.titulo);
            for (const auto &g :
                 jurimetria::gruposDeTribunales(ob.porTribunal, ob.favorablesA.value_or(QString()), abiertos))
                for (const auto &f : g.lista.filas) {
                    contar(f.abrir, std::nullopt);
                    contar(f.abrirBase, std::nullopt);
                }
        }
        if (const auto ponentes = jurimetria::filasDePonentes(ob.porPonente, true))
            for (const auto &f : ponentes->filas) {
                contar(f.abrir, std::nullopt);
                contar(f.abrirBase, std::nullopt);
            }
        const auto redaccion = jurimetria::redaccionDe(ob);
        for (const auto &fila : jurimetria::mapaDePonentes(ob.mapaDePonentes, redaccion, true).filas)
            for (const auto &c : fila.celdas)
                contar(c.apertura, c.cuantas);
        QSet<QString> filasDelMapa;
        for (const auto &c : ob.mapa)
            filasDelMapa.insert(c.categoria.section(u'.', 0, 0));
        for (const auto &c : ob.mapaDeRamas)
            filasDelMapa.insert(c.categoria);
        for (const auto &fila :
             jurimetria::mapaDeCriterio(ob.mapa, ob.mapaDeRamas, ob.categorias, redaccion, filasDelMapa, true)
                 .filas)
            for (const auto &c : fila.celdas)
                contar(c.apertura, c.cuantas);
    }
    informar(r.fallos);
}

// Every norm of the legislation's first page, its links, its index and each article in it.
void PruebaRecorrido::normativa() {
    Recorrido r;
    const normativa::NormativaApi api;
    const auto pagina = pruebas::esperar(api.buscar(QString(), 30));
    QVERIFY(pagina.data);
    QVERIFY(!pagina.data->filas.isEmpty());
    for (const auto &f : pagina.data->filas)
        if (r.norma(f.norma, u"la primera página de normativa"_s))
            r.indice(f.norma);
    r.consultas();
    // Somewhere in them stands every kind of piece the renderer draws.
    using C = normativa::ClaseDePieza;
    for (const C c : {C::texto, C::titulo, C::tabla, C::ocr, C::cita, C::procedencia})
        if (!r.piezas.contains(c))
            r.fallo(u"ningún texto legal tiene una pieza de la clase %1"_s.arg(int(c)));
    informar(r.fallos);
}

// Each user's followed cases open their file; one the case law holds opens there too. Ana's board
// is a busy office's, as the command line's switch makes it.
void PruebaRecorrido::radar() {
    Recorrido r;
    const radar::Radar cliente;
    prueba::llenarElRadar(_e->servicio(), 200);
    // Pedro follows a case of the case law; once its file is in, it is the same case.
    _e->iniciarSesion(kUsuarios[2]);
    (void)pruebas::esperar(cliente.seguir(u"01371202000789"_s));
    for (int lectura = 0; lectura < 3; ++lectura)
        (void)pruebas::esperar(cliente.tablero());
    for (const QString &usuario : kUsuarios) {
        _e->iniciarSesion(usuario);
        const auto tablero = pruebas::esperar(cliente.tablero());
        QVERIFY(tablero.data);
        for (const auto &c : tablero.data->causas) {
            const auto ficha = intentar(r.fallos, u"expediente "_s + c.idJuicio, cliente.causa(c.idJuicio));
            if (!ficha || !ficha->data)
                r.fallo(u"el expediente de %1, que %2 sigue, no abre"_s.arg(c.idJuicio, usuario));
            // A case the case law holds is the same case there: the same parties.
            const auto enElCompendio = pruebas::esperar(r.clienteDeCausas().causa(c.idJuicio));
            if (!enElCompendio.data)
                continue;
            r.causa(c.idJuicio, u"seguida por "_s + usuario);
            QStringList partes;
            for (const auto &p : c.partes)
                partes.append(p.nombre.value_or(QString()).toUpper());
            for (const auto &nombre : {enElCompendio.data->actor, enElCompendio.data->demandado})
                if (nombre && !partes.contains(nombre->toUpper()))
                    r.fallo(u"%1, que %2 sigue, no tiene en el radar a %3, parte en el compendio"_s.arg(
                        c.idJuicio, usuario, *nombre));
        }
    }
    informar(r.fallos);
}

// Every conversation of each user: each answer's readings, verified links, labels, "Fuentes" list
// and cited case numbers lead to records the service serves; a report answer has its PDF.
void PruebaRecorrido::conversaciones() {
    Recorrido r;
    const chat::Chat cliente;
    for (const QString &usuario : kUsuarios) {
        _e->iniciarSesion(usuario);
        const auto lista = intentar(r.fallos, u"conversaciones de "_s + usuario, cliente.conversaciones());
        if (!lista)
            continue;
        for (const auto &c : *lista) {
            const auto abierta =
                intentar(r.fallos, u"conversación %1"_s.arg(c.id), cliente.conversacion(c.id));
            if (!abierta || !*abierta) {
                r.fallo(u"la conversación %1 de %2 no abre"_s.arg(c.id).arg(usuario));
                continue;
            }
            for (const auto &m : (*abierta)->mensajes)
                respuesta(r, cliente, c.id, m);
        }
    }
    informar(r.fallos);
}

// Every scripted answer the assistant can give, asked once, cites what the service serves.
void PruebaRecorrido::guiones() {
    Recorrido r;
    const chat::Chat cliente;
    auto &estado = _e->servicio().estado(u"chat"_s);
    (void)pruebas::esperar(cliente.conversaciones()); // the area's state is made on first use
    const auto guiones = prueba::ServicioDePrueba::fixture(u"chat/guiones.json"_s).as_object();
    for (const auto &g : guiones) {
        const QString nombre = QString::fromUtf8(g.key().data(), qsizetype(g.key().size()));
        estado["Escala"] = 0.01;
        estado["GuionSiguiente"] = prueba::texto(nombre);
        const auto aceptada =
            pruebas::esperar(cliente.preguntar(u"Consulta para el guion "_s + nombre, std::nullopt));
        if (!aceptada.aceptada || !aceptada.idConversacion) {
            r.fallo(u"el guion %1 no se pudo preguntar"_s.arg(nombre));
            continue;
        }
        const qint64 id = *aceptada.idConversacion;
        std::optional<chat::ChatConversacionAbierta> abierta;
        const bool termino = QTest::qWaitFor(
            [&] {
                try {
                    abierta = pruebas::esperar(cliente.conversacion(id));
                } catch (const std::exception &) {
                    abierta.reset(); // a script that deletes its conversation
                    return true;
                }
                return abierta && !abierta->turnoEnCurso;
            },
            pruebas::kEspera);
        if (!termino) {
            r.fallo(u"el guion %1 no termina"_s.arg(nombre));
            continue;
        }
        if (abierta)
            for (const auto &m : abierta->mensajes)
                respuesta(r, cliente, id, m);
    }
    informar(r.fallos);
}

QTEST_MAIN(PruebaRecorrido)
#include "prueba_recorrido.moc"
