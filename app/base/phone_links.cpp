/*
 * Builds a wa.me chat URL from the ASCII digits of a phone.
 */
#include "app/base/phone_links.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace orvex {

QUrl whatsAppChatLink(const QString& phone)
{
    static const QRegularExpression nonDigits(u"[^0-9]"_s);
    QString digits = phone;
    // "+964 770-12" becomes "96477012", as the plus sign and separators are dropped.
    digits.remove(nonDigits);
    if (digits.isEmpty())
        return {};
    QUrl url;
    url.setScheme(u"https"_s);
    url.setHost(u"wa.me"_s);
    url.setPath(u'/' + digits);
    return url;
}

} // namespace orvex
