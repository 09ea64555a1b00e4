// The daily backup by e-mail: backup_email/status and backup_email/save.

#include "sample_backend/routes.h"
#include "sample_backend/wire.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex::sample {

namespace {

// Both routes answer with this object, so a save or a snooze returns the same members as the
// status.
json::object backupJson(const User& user)
{
    json::object data;
    data["backup_email"] = text(user.backupEmail);
    data["backup_time"] = text(user.backupTime);
    // Only a manager without an address is reminded.
    data["needs_prompt"] = !user.isStaff() && !user.isCollector() && user.backupEmail.isEmpty() && !user.backupSnoozed;
    return data;
}

Reply saveBackupEmail(const Call& call)
{
    // Handled before the checks below, so a snooze needs neither an address nor a time.
    if (call.text(u"action") == u"snooze") {
        call.user->backupSnoozed = true;
        return Reply::success(backupJson(*call.user));
    }
    static const QRegularExpression kAddress(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    const QString email = call.text(u"backup_email").trimmed();
    if (!kAddress.match(email).hasMatch())
        return Reply::unprocessable(u"Please enter a valid e-mail address."_s);
    // toInt gives 0 for unreadable text, and 0 is a valid minute, so the flags are needed to tell
    // the two apart.
    bool hourOk = false;
    bool minuteOk = false;
    const int hour = call.text(u"start_hour").toInt(&hourOk);
    const int minute = call.text(u"start_minute").toInt(&minuteOk);
    const QString ampm = call.text(u"start_ampm").trimmed().toUpper();
    if (!hourOk || !minuteOk || hour < 1 || hour > 12 || minute < 0 || minute > 59 || (ampm != u"AM" && ampm != u"PM"))
        return Reply::unprocessable(u"The delivery time is not valid."_s);
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12,
    // 3 PM gives 15.
    const int hour24 = hour % 12 + (ampm == u"PM" ? 12 : 0);
    User& user = *call.user;
    user.backupEmail = email;
    // Only the minute is padded, so five past midnight is kept as "0:05".
    user.backupTime = QString::number(hour24) + u':' + QString::number(minute).rightJustified(2, u'0');
    return Reply::success(backupJson(user), u"Daily backups enabled."_s);
}

} // namespace

void addBackupEmailRoutes(Routes& routes)
{
    routes.get(u"orvex-api/backup_email/status.php"_s, Access::manager,
        [](const Call& call) { return Reply::success(backupJson(*call.user)); });
    routes.post(u"orvex-api/backup_email/save.php"_s, Access::manager, saveBackupEmail);
}

} // namespace orvex::sample
