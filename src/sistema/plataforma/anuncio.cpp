/*
 * Turns the update feed's JSON into an announcement and checks the Ed25519 signature over its four
 * values. `leer` fills all the fields or throws; `firmado` rebuilds the signed bytes from them,
 * and `verificar` hands those bytes and the decoded signature to `firmaValida`, which asks
 * OpenSSL. `leer` does not look at whether the signature matches, so its result is only known to
 * be well formed until `verificar` has returned without throwing.
 */
#include "plataforma/anuncio.h"

#include "common/excepciones.h"
#include "common/json.h"

#include <QRegularExpression>

#include <openssl/evp.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace tavia::plataforma {

AnuncioDeVersion AnuncioDeVersion::leer(const QByteArray &json) {
    const auto o = svc::Json::decode(json);
    AnuncioDeVersion a;
    const auto version = o.texto(u"version");
    const auto paquete = o.texto(u"paquete");
    const auto tamano = o.entero(u"tamano");
    const auto sha256 = o.texto(u"sha256");
    const auto firma = o.texto(u"firma");
    if (!version || !paquete || !tamano || !sha256 || !firma)
        throw svc::FormatException(u"El canal de actualizaciones no trae un anuncio completo."_s);
    static const QRegularExpression hex64(u"^[0-9a-fA-F]{64}$"_s);
    // Strict decoding gives an empty array on a bad character, which the 64-byte check below then
    // refuses.
    const QByteArray firmaEnBytes =
        QByteArray::fromBase64(firma->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (*tamano <= 0 || !hex64.match(*sha256).hasMatch() || firmaEnBytes.size() != 64)
        throw svc::FormatException(u"El anuncio del canal de actualizaciones está mal formado."_s);
    a.version = *version;
    a.paquete = *paquete;
    a.tamano = *tamano;
    // Keeps the letter case it came in: the signature covers this text, so normalising it would
    // make `verificar` fail.
    a.sha256 = *sha256;
    a.firma = firmaEnBytes;
    return a;
}

QByteArray AnuncioDeVersion::firmado() const {
    // Version 1.2.0 of 1048 bytes gives "1.2.0\n<paquete>\n1048\n<sha256>", with no line feed at
    // the end.
    return (version + u'\n' + paquete + u'\n' + QString::number(tamano) + u'\n' + sha256).toUtf8();
}

void AnuncioDeVersion::verificar(const QByteArray &clave) const {
    if (clave.isEmpty())
        throw svc::StateError(u"Este programa no trae la clave que verifica las actualizaciones."_s);
    if (!firmaValida(firmado(), firma, clave))
        throw svc::StateError(u"La firma del anuncio de actualización no es válida."_s);
}

bool firmaValida(const QByteArray &mensaje, const QByteArray &firma, const QByteArray &clave) {
    // Must come before the key is built: OpenSSL is told 32 bytes whatever the array holds, and
    // would read past a shorter one.
    if (clave.size() != 32 || firma.size() != 64)
        return false;
    const std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> publica(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char *>(clave.constData()), 32),
        &EVP_PKEY_free);
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> contexto(EVP_MD_CTX_new(),
                                                                           &EVP_MD_CTX_free);
    if (!publica || !contexto)
        return false;
    // Ed25519 hashes the message itself: no digest is named, and the whole message goes in one call.
    if (EVP_DigestVerifyInit(contexto.get(), nullptr, nullptr, nullptr, publica.get()) != 1)
        return false;
    // A mismatch gives 0 and other failures may give a negative number, so only an exact 1 counts
    // as valid.
    return EVP_DigestVerify(contexto.get(), reinterpret_cast<const unsigned char *>(firma.constData()),
                            static_cast<size_t>(firma.size()),
                            reinterpret_cast<const unsigned char *>(mensaje.constData()),
                            static_cast<size_t>(mensaje.size())) == 1;
}

} // namespace tavia::plataforma
