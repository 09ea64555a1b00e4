/*
 * Checks an address and hands it to the platform's launcher from coroutines, which take their
 * strings by value so that these outlive the caller's. The confirming coroutine goes through the
 * plain opening, so both share one address check and one error toast.
 */
#include "app/kit/page_openers.h"

#include "app/base/texts.h"
#include "app/kit/confirm_dialog.h"
#include "app/kit/formatting.h"
#include "app/kit/toast_center.h"
#include "app/platform/url_launcher.h"

#include <QPointer>

namespace orvex {

using namespace Qt::StringLiterals;

namespace {

void tellCannotOpen()
{
    showToast(pickByLanguage(QString::fromUtf8("تعذّر فتح الصفحة."), u"Could not open the page."_s), ToastType::error);
}

} // namespace

std::optional<QUrl> webPageUrl(const QString& address)
{
    // Strict parsing rejects malformed text instead of repairing it; only the blanks around it are
    // forgiven.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QCoro::Task<> openExternalPage(QWidget* context, QString address)
{
    // Taken before the first suspension, since the widget may be destroyed while the launcher
    // works.
    QPointer<QWidget> guard(context);
    const std::optional<QUrl> url = webPageUrl(address);
    UrlLauncher* launcher = pluginRegistry().find<UrlLauncher>();
    bool opened = false;
    if (url && launcher) {
        auto opening = launcher->open(*url, LaunchMode::InAppBrowserView);
        opened = co_await opening;
    }
    if (!opened && guard)
        tellCannotOpen();
}

QCoro::Task<> confirmAndOpenPage(QWidget* context, QString messageAr, QString messageEn, Icon icon, QString titleAr,
    QString titleEn, QString address)
{
    QPointer<QWidget> guard(context);
    auto asking = showConfirmDialog(context, accentColor(), icon, pickByLanguage(messageAr, messageEn),
        pickByLanguage(titleAr, titleEn), pickByLanguage(QString::fromUtf8("فتح"), u"Open"_s));
    const bool confirmed = co_await asking;
    // Must precede the next use of the raw `context`, which may have died while the dialog was up.
    if (!confirmed || !guard)
        co_return;
    auto opening = openExternalPage(context, address);
    co_await opening;
}

} // namespace orvex
