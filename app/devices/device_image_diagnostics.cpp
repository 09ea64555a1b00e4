/*
 * Explains in Arabic why a device shows its picture, and rereads the device's status on request.
 * DeviceImageDiagnosticsState keeps the device, its last status, the payload of the last test and
 * the picture found; lines() and hint() are computed from these at each call, so they follow the
 * current state. testApi() replaces the status and payload, and findShownAsset() has to run after
 * it because a new model text can lead to other candidate pictures. The changed() signal tells the
 * view to read everything again.
 */
#include "app/devices/device_image_diagnostics.h"

#include "app/base/json_read.h"
#include "app/devices/devices_api.h"
#include "app/net/request_runner.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

const QChar kQuote(u'"');

// Counts only a JSON true: a missing key, the number 1 or the text "true" reads as not cached, and
// so does a null payload. get_bool() is reached only once is_bool() has held.
bool payloadCached(const JsonObject* payload)
{
    if (!payload)
        return false;
    const auto it = payload->find("cached");
    return it != payload->end() && it->value().is_bool() && it->value().get_bool();
}

// The name of a reply body's kind that is no object.
QString bodyKind(const HttpResponse& response)
{
    // A reply that holds no JSON is named like text. An object has no branch here, because
    // testApi() asks only after response.object() gave null.
    if (!response.json || response.json->is_string())
        return u"String"_s;
    if (response.json->is_array())
        return u"List"_s;
    if (response.json->is_bool())
        return u"Boolean"_s;
    if (response.json->is_null())
        return u"Null"_s;
    return u"Number"_s;
}

} // namespace

// The first cause that applies wins: no status or not online, then a reported model with its slug
// and picture, then an empty model explained through the payload. The payload therefore matters
// only for an online device without a model.
QString imageDiagnosisHint(const std::optional<QString>& slug, const JsonObject* payload,
    const std::optional<QString>& shownAsset, const DeviceStatus* status)
{
    if (!status || status->status != u"online")
        return u"الجهاز غير متصل — لا يمكن قراءة الموديل منه.\nستظهر الصورة الحقيقية فور اتصاله."_s;
    if (!status->model.isEmpty()) {
        if (!slug)
            return u"الجهاز أرسل model = "_s + kQuote + status->model + kQuote
                + u"\nلكن لا توجد قاعدة مطابقة في _modelKey().\nالحل: أضف rule جديد في devices_monitor_screen."_s;
        if (!shownAsset)
            return u"الـ slug "_s + kQuote + *slug + kQuote + u" مكتشف لكن لا يوجد ملف في assets/images/devices/.\n"_s
                + u"تحقّق من أنّ "_s + *slug + u".png أو "_s + *slug + u".webp موجود في المجلد."_s;
        // The dot closes the slug: "ubnt-powerbeam-5ac" accepts "ubnt-powerbeam-5ac.png" but not
        // "ubnt-powerbeam-5ac-620.png", which belongs to another slug.
        if (shownAsset->startsWith(*slug + u'.'))
            return u"✓ كل شيء تمام. الصورة المعروضة هي صورة المنتج الفعلية."_s;
        return u"تمّ اختيار شعار العلامة كاحتياط (model تم رفضه لسبب ما)."_s;
    }
    if (payloadCached(payload))
        return u"الـ API رجّع entry قديم من الكاش بدون حقل model.\n"
               u"الأسباب المحتملة:\n"
               u"• device_monitor_worker.php القديم لا يزال على السيرفر\n"
               u"  (هو من يكتب الكاش — لازم تنسخ النسخة الجديدة)\n"
               u"• أو الـ OPCache في PHP-FPM يخزّن نسخة قديمة من status.php\n"
               u"  (أعد تشغيل php-fpm: sudo systemctl reload php-fpm)"_s;
    if (!payload)
        return u"لم يصلنا حقل model.\nاضغط "_s + kQuote + u"اختبار الـ API الآن"_s + kQuote
            + u" لمعرفة ما الذي يُرجعه الـ API فعلاً."_s;
    // The payload can be dereferenced from here on, since the null case has returned above.
    // Without an "ip" member the sample command shows the word "IP" in the address's place.
    const auto ip = payload->find("ip");
    const QString address = ip == payload->end() ? u"IP"_s : textOf(&ip->value());
    return u"الـ API عمل live fetch لكن لم يجلب model.\n"
           u"الأسباب المحتملة:\n"
           u"• الجهاز firmware قديم لا يحتوي /etc/board.info\n"
           u"  و mca-status لا يُرجع host.device\n"
           u"• أو SSH فشل صامتاً — تحقّق من error_log\n"
           u"\n"
           u"يمكنك تجربة SSH يدوياً:\n"
           u"ssh user@"_s
        + address + u" 'cat /etc/board.info'"_s;
}

QString diagnosticsPayloadText(const JsonObject& payload)
{
    static const char* const known[] = {"status", "error_detail", "ssh_user_used", "model", "model_long", "version",
        "uptime", "ether_speed", "cached", "cache_age", "latency", "signal", "ccq", "clients_count"};
    QStringList lines;
    const auto line = [&lines](std::string_view key, const JsonValue& value) {
        lines.append(QString::fromUtf8(key.data(), qsizetype(key.size())) + u": "_s + textOf(&value));
    };
    for (const char* key : known)
        if (const auto it = payload.find(key); it != payload.end())
            line(it->key(), it->value());
    for (const auto& member : payload) {
        const std::string_view key = member.key();
        // Known keys were written by the first loop, so they are skipped here to keep each from
        // showing twice. The comparison is by content, since one side is a string_view.
        if (key == "clients_list"
            || std::any_of(std::begin(known), std::end(known), [key](const char* k) { return key == k; }))
            continue;
        line(key, member.value());
    }
    return lines.join(u'\n');
}

DeviceImageDiagnosticsState::DeviceImageDiagnosticsState(MonitoredDevice device, std::optional<DeviceStatus> status,
    ClientSource clients, DeviceIconResolver& pictures, QObject* parent)
    : QObject(parent),
      m_device(std::move(device)),
      m_status(std::move(status)),
      m_clients(std::move(clients)),
      m_pictures(pictures)
{
    // A changed() sent from here reaches nobody, as no receiver can be connected yet; the creator
    // reads shownAsset() afterwards. The resolver is held by reference and must outlive this
    // object.
    findShownAsset();
}

std::optional<QString> DeviceImageDiagnosticsState::slug() const
{
    return detectDeviceModel(m_device, m_status ? &*m_status : nullptr);
}

QString DeviceImageDiagnosticsState::hint() const
{
    return imageDiagnosisHint(slug(), m_payload ? &*m_payload : nullptr, m_shownAsset, m_status ? &*m_status : nullptr);
}

void DeviceImageDiagnosticsState::findShownAsset()
{
    // Goes through firstExisting() and not resolve(), whose stored result would hide a picture
    // that has appeared or gone since.
    const std::optional<QString> found
        = m_pictures.firstExisting(deviceIconCandidates(m_device, m_status ? &*m_status : nullptr));
    if (found == m_shownAsset)
        return;
    m_shownAsset = found;
    emit changed();
}

QList<DiagnosticLine> DeviceImageDiagnosticsState::lines() const
{
    using T = DiagnosticTone;
    const DeviceStatus* s = m_status ? &*m_status : nullptr;
    QList<DiagnosticLine> out;
    out.append({u"الاسم"_s, m_device.name.isEmpty() ? u"—"_s : m_device.name});
    out.append({u"IP"_s, m_device.ipAddress});
    out.append({u"النوع"_s, m_device.type.toLower()});
    out.append({{}, {}, T::plain, true});
    out.append({u"الحالة"_s, s ? s->status : u"لا توجد بيانات"_s, s && s->status == u"online" ? T::good : T::warn});
    const bool hasModel = s && !s->model.isEmpty();
    out.append({u"model"_s, hasModel ? s->model : u"— فارغ —"_s, hasModel ? T::good : T::bad});
    out.append({u"model_long"_s, s && !s->modelLong.isEmpty() ? s->modelLong : u"—"_s});
    out.append({u"version"_s, s ? s->version : u"—"_s});
    // This row exists only when there is an error text, so later rows have no fixed index.
    if (s && !s->errorDetail.isEmpty())
        out.append({u"error"_s, s->errorDetail, T::bad});
    if (!m_payload) {
        out.append({u"cached"_s, u"—"_s});
    } else if (payloadCached(&*m_payload)) {
        const auto age = m_payload->find("cache_age");
        out.append({u"cached"_s,
            u"نعم (cache_age="_s + (age == m_payload->end() ? QString() : textOf(&age->value())) + u"s)"_s, T::warn});
    } else {
        out.append({u"cached"_s, u"لا (تم جلبها مباشرة)"_s, T::good});
    }
    out.append({{}, {}, T::plain, true});
    const std::optional<QString> found = slug();
    out.append({u"slug"_s, found.value_or(u"— لا يوجد تطابق —"_s), found ? T::good : T::warn});
    // The hyphen tells a model picture from a type picture: "ubnt-rocket-m5.png" is good,
    // "cisco.svg" only a warning. This holds as long as slugs contain a hyphen and type names do
    // not.
    out.append({u"الصورة المعروضة"_s, m_shownAsset.value_or(u"— أيقونة احتياط —"_s),
        !m_shownAsset                      ? T::bad
            : m_shownAsset->contains(u'-') ? T::good
                                           : T::warn});
    return out;
}

QCoro::Task<> DeviceImageDiagnosticsState::testApi()
{
    if (m_testing)
        co_return;
    const std::shared_ptr<BackendClient> client = m_clients ? m_clients() : nullptr;
    if (!client)
        co_return;
    // The flag is set before the first suspension, so a second call made while the reply is
    // awaited returns at the top. The old error and payload go first, so they cannot pass for the
    // new result.
    m_testing = true;
    m_error.reset();
    m_payload.reset();
    emit changed();
    // The object may be destroyed during the wait. The pointer lives in the coroutine's own frame,
    // so it can be checked before a member is touched.
    QPointer<DeviceImageDiagnosticsState> self(this);
    auto sending = DevicesApi(client).testStatus(m_device.id);
    const HttpResult result = co_await sending;
    if (!self)
        co_return;
    // Cleared ahead of every outcome below, so each changed() already shows the test as finished
    // and another can start.
    m_testing = false;
    if (const auto* failure = std::get_if<TransportError>(&result)) {
        m_error = toApiError(*failure).message;
        emit changed();
        co_return;
    }
    const HttpResponse& response = std::get<HttpResponse>(result);
    const JsonObject* body = response.object();
    if (!body) {
        m_error = u"Unexpected response: "_s + bodyKind(response);
        emit changed();
        co_return;
    }
    const auto data = body->find("data");
    if (data != body->end() && data->value().is_object()) {
        // Read here, without the request runner: a list of the wrong shape in the reply must end
        // as the error text, not escape the request.
        try {
            // Parsed into a local first: if fromJson() throws, m_status keeps its former value and
            // m_payload stays empty beside the error text.
            DeviceStatus parsed = DeviceStatus::fromJson(data->value().get_object());
            m_payload = ownedCopy(data->value().get_object());
            m_status = std::move(parsed);
        } catch (const std::exception& e) {
            m_error = QString::fromUtf8(e.what());
            emit changed();
            co_return;
        }
    } else {
        // Without a "data" object the whole body becomes the payload, and the status, slug and
        // candidates stay as they were.
        m_payload = ownedCopy(*body);
    }
    emit changed();
    findShownAsset();
}

} // namespace orvex
