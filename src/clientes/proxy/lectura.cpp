/*
 * Builds the records of one structured reading from JSON. Lectura::fromJson is the entry point: it
 * reads its own texts and hands each nested object or list to the fromJson of the smaller record
 * through the helpers in leer.h. Nothing here catches an error, so a value of the wrong kind deep
 * inside one record abandons the whole reading.
 */
#include "proxy/lectura.h"

#include "proxy/leer.h"

using namespace Qt::StringLiterals;

namespace tavia::compendio {

Tramo Tramo::fromJson(const svc::Json &j) {
    Tramo t;
    t.texto = j.textoO(u"Texto");
    t.slug = j.texto(u"Slug");
    t.articulo = j.texto(u"Articulo");
    t.aFecha = j.texto(u"AFecha");
    return t;
}

Norma Norma::fromJson(const svc::Json &j) {
    Norma n;
    n.etiqueta = j.textoO(u"Etiqueta");
    n.cuerpo = j.texto(u"Cuerpo");
    n.articulo = j.texto(u"Articulo");
    n.slug = j.texto(u"Slug");
    n.aFecha = j.texto(u"AFecha");
    return n;
}

ArgumentoParte ArgumentoParte::fromJson(const svc::Json &j) {
    ArgumentoParte a;
    // The two lists differ in strictness: a number among the points is skipped, but a number among
    // the norms fails the reading.
    a.puntos = leer::textos(j, u"Puntos");
    a.normativa = leer::lista<Norma>(j, u"Normativa");
    return a;
}

Prueba Prueba::fromJson(const svc::Json &j) {
    Prueba p;
    p.prueba = j.textoO(u"Prueba");
    p.motivo = j.texto(u"Motivo");
    p.practicada = j.texto(u"Practicada");
    return p;
}

Cita Cita::fromJson(const svc::Json &j) {
    Cita c;
    c.cita = j.textoO(u"Cita");
    c.motivo = j.texto(u"Motivo");
    return c;
}

Fundamento Fundamento::fromJson(const svc::Json &j) {
    Fundamento f;
    f.objeto = j.textoO(u"Objeto");
    f.texto = j.textoO(u"Texto");
    f.tramos = leer::lista<Tramo>(j, u"Tramos");
    f.literal = j.texto(u"Literal");
    f.ubicacion = j.texto(u"Ubicacion");
    return f;
}

VotoSeparado VotoSeparado::fromJson(const svc::Json &j) {
    VotoSeparado v;
    v.voto = leer::enteroO(j, u"Voto"); // a fraction is truncated by the reader
    v.tipo = j.textoO(u"Tipo");
    v.juez = j.texto(u"Juez");
    v.literal = j.texto(u"Literal");
    return v;
}

Lectura Lectura::fromJson(const svc::Json &j) {
    Lectura l;
    l.sintesis = j.texto(u"Sintesis");
    l.antecedentes = j.texto(u"Antecedentes");
    l.objeto = j.texto(u"Objeto");
    l.objetoTramos = leer::lista<Tramo>(j, u"ObjetoTramos");
    // Without this object both sides stay none. With it, a side given as {} becomes a present
    // record holding two empty lists.
    if (const auto argumentos = j.objeto(u"Argumentos")) {
        l.argumentosActor = leer::registro<ArgumentoParte>(*argumentos, u"Actor");
        l.argumentosDemandado = leer::registro<ArgumentoParte>(*argumentos, u"Demandado");
    }
    // Here each side is a plain list, so a missing side and an empty one read alike.
    if (const auto pruebas = j.objeto(u"Pruebas")) {
        l.pruebasActor = leer::lista<Prueba>(*pruebas, u"Actor");
        l.pruebasDemandado = leer::lista<Prueba>(*pruebas, u"Demandado");
    }
    l.criterios = j.texto(u"Criterios");
    // leer::lista returns an empty list for null as well as for [], so reading without this test
    // would turn "says nothing" into "cites none".
    if (!j[u"Jurisprudencia"].esNulo())
        l.jurisprudencia = leer::lista<Cita>(j, u"Jurisprudencia");
    l.fundamento = leer::lista<Fundamento>(j, u"Fundamento");
    l.resolucion = j.texto(u"Resolucion");
    l.criterioClave = j.texto(u"CriterioClave");
    l.normaDecisiva = leer::registro<Norma>(j, u"NormaDecisiva");
    l.votosSeparados = leer::lista<VotoSeparado>(j, u"VotosSeparados");
    return l;
}

} // namespace tavia::compendio
