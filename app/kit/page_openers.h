#pragma once

#include "app/kit/icons.h"

#include <QString>
#include <QUrl>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

namespace orvex {

// The address as a web page that may leave the application: http or https with a host; none for
// anything else (other schemes, no host, text that is no address).
std::optional<QUrl> webPageUrl(const QString& address);

// Opens the address in the platform's browser view. When it cannot be opened (not a web address,
// no launcher, or the launcher refuses) and `context` is still there, an error toast says so.
QCoro::Task<> openExternalPage(QWidget* context, QString address);

// Asks in a dialog whether to leave for the page ("Open" or "Cancel"); opens it only on "Open" and
// only while `context` is still there.
QCoro::Task<> confirmAndOpenPage(QWidget* context, QString messageAr, QString messageEn, Icon icon, QString titleAr,
    QString titleEn, QString address);

} // namespace orvex
