#include "actualizaciones.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUrl>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace prueba {

QByteArray firmar(const QByteArray &mensaje, const QString &clavePrivada) {
    QFile archivo(clavePrivada);
    if (!archivo.open(QIODevice::ReadOnly))
        qFatal("No se pudo leer la clave de prueba %s", qPrintable(clavePrivada));
    const QByteArray pem = archivo.readAll();
    const std::unique_ptr<BIO, decltype(&BIO_free)> bio(
        BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), &BIO_free);
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> clave(
        PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                           &EVP_MD_CTX_free);
    QByteArray firma(64, '\0');
    size_t largo = static_cast<size_t>(firma.size());
    if (!clave || !contexto ||
        EVP_DigestSignInit(contexto.get(), nullptr, nullptr, nullptr, clave.get()) != 1 ||
        EVP_DigestSign(contexto.get(), reinterpret_cast<unsigned char *>(firma.data()), &largo,
                       reinterpret_cast<const unsigned char *>(mensaje.constData()),
                       static_cast<size_t>(mensaje.size())) != 1)
        qFatal("No se pudo firmar con la clave de prueba");
    firma.resize(static_cast<qsizetype>(largo));
    return firma;
}

void publicarActualizacion(ServicioDePrueba &s, const QString &canal, const QString &version,
                           const QByteArray &paquete, const QString &clavePrivada,
                           VarianteDeActualizacion variante) {
    using V = VarianteDeActualizacion;
    const QString ruta = u"/paquetes/"_s + canal + u".tar.gz"_s;
    const QString direccion =
        variante == V::direccionAjena ? u"http://192.0.2.10"_s + ruta : s.baseSitio() + ruta;
    QByteArray suma = QCryptographicHash::hash(paquete, QCryptographicHash::Sha256).toHex();
    if (variante == V::hashMalo)
        suma = QCryptographicHash::hash(QByteArray(paquete + "x"), QCryptographicHash::Sha256).toHex();
    const QString tamano = QString::number(paquete.size());
    const QByteArray firmado =
        (version + u'\n' + direccion + u'\n' + tamano + u'\n' + QString::fromLatin1(suma)).toUtf8();
    const QByteArray firma =
        firmar(variante == V::firmaMala ? QByteArray(firmado + '\n') : firmado, clavePrivada);

    boost::json::object anuncio;
    anuncio["version"] = texto(version);
    anuncio["paquete"] = texto(direccion);
    anuncio["tamano"] = paquete.size();
    anuncio["sha256"] = texto(QString::fromLatin1(suma));
    anuncio["firma"] = texto(QString::fromLatin1(firma.toBase64()));
    s.ruta(Base::sitio, "GET", u"/actualizaciones/"_s + canal,
           [anuncio](const Peticion &) { return Respuesta::json(anuncio); });
    if (variante == V::redirigida) {
        // The same server under another name is another origin.
        QUrl otra(s.baseSitio() + ruta);
        otra.setHost(u"localhost"_s);
        s.ruta(Base::sitio, "GET", ruta, [otra](const Peticion &) {
            Respuesta r;
            r.estado = 302;
            r.cuerpo.clear();
            r.tipo.clear();
            r.cabeceras.append({"Location", otra.toEncoded()});
            return r;
        });
        return;
    }
    const bool cortada = variante == V::cortada || variante == V::detenida;
    const bool sinCerrar = variante == V::detenida;
    s.ruta(Base::sitio, "GET", ruta, [paquete, cortada, sinCerrar](const Peticion &) {
        Respuesta r;
        r.tipo = "application/gzip";
        r.cuerpo = paquete;
        r.cortada = cortada;
        r.sinCerrar = sinCerrar;
        return r;
    });
}

} // namespace prueba
