// The ruling card's sources answered from memory, for the benches that open the card: the case from
// the bytes the service would send, in its envelope, read as the real client reads them, and no
// favourites.
#pragma once

#include "common/json.h"
#include "common/response_model.h"
#include "proxy/causa.h"
#include "proxy/compendio.h"

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <string>

namespace bench {

inline QByteArray enSobre(const boost::json::value &data) {
    boost::json::object sobre;
    sobre["Messages"] = boost::json::array();
    sobre["Data"] = data;
    const std::string s = boost::json::serialize(sobre);
    return QByteArray(s.data(), qsizetype(s.size()));
}

class CausaEnMemoria : public tavia::compendio::CompendioCausa {
public:
    explicit CausaEnMemoria(QByteArray bytes) : _bytes(std::move(bytes)) {}
    // Answered on a later turn of the event loop, as the service's answer arrives: the page that
    // asked is put at its size meanwhile, and builds its body once, at that size.
    QCoro::Task<svc::ResponseModel<tavia::compendio::Causa>> causa(QString) const override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return svc::ResponseModel<tavia::compendio::Causa>::fromJson(svc::Json::decode(_bytes));
    }

private:
    QByteArray _bytes;
};

class SinFavoritas : public tavia::compendio::Compendio {
public:
    QCoro::Task<std::optional<QStringList>> favoritos() const override { co_return QStringList{}; }
};

} // namespace bench
