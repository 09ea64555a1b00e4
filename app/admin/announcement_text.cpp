#include "app/admin/announcement_text.h"

#include <QRegularExpression>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace orvex {

bool isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http"_s || scheme == u"https"_s) && !url.host().isEmpty();
}

std::optional<QUrl> announcementLinkUrl(const QString& address)
{
    // A scheme of its own (mailto:, file:, ftp://) is no web address to be made https; a host with
    // its port ("example.com:8080") has none.
    static const QRegularExpression otherScheme(u"^[A-Za-z][A-Za-z0-9+.\\-]*:(?!\\d)"_s);
    QString target = address.trimmed();
    if (!target.toLower().startsWith(u"http"_s)) {
        if (otherScheme.match(target).hasMatch())
            return std::nullopt;
        target.prepend(u"https://"_s);
    }
    const QUrl url(target, QUrl::StrictMode);
    if (!isOpenableLink(url))
        return std::nullopt;
    return url;
}

namespace {

QString linkHtml(const QString& label, const QString& address, const QString& color)
{
    const std::optional<QUrl> url = announcementLinkUrl(address);
    if (!url)
        return label.toHtmlEscaped();
    return u"<a href=\"%1\" style=\"color:%2; font-weight:700; text-decoration:underline;\">%3</a>"_s.arg(
        QString::fromUtf8(url->toEncoded()).toHtmlEscaped(), color, label.toHtmlEscaped());
}

QString lineHtml(const QString& line, const QString& color)
{
    // One pass, case-sensitive, the leftmost mark first: a bold run holds no "*", an italic one
    // no "_", and a bold or italic run that holds an address keeps it as text.
    static const QRegularExpression marks(u"(\\*\\*[^*]+\\*\\*|_[^_]+_|\\[[^\\]]+\\]\\([^\\)]+\\)|https?://[^\\s]+)"_s);
    QString html;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : marks.globalMatch(line)) {
        html += line.mid(at, match.capturedStart() - at).toHtmlEscaped();
        const QString mark = match.captured(1);
        if (mark.startsWith(u"**"_s)) {
            html
                += u"<span style=\"font-weight:800;\">"_s + mark.mid(2, mark.size() - 4).toHtmlEscaped() + u"</span>"_s;
        } else if (mark.startsWith(u'_')) {
            html += u"<i>"_s + mark.mid(1, mark.size() - 2).toHtmlEscaped() + u"</i>"_s;
        } else if (mark.startsWith(u'[')) {
            const qsizetype close = mark.indexOf(u']');
            html += linkHtml(mark.mid(1, close - 1), mark.mid(close + 2, mark.size() - close - 3), color);
        } else {
            html += linkHtml(mark, mark, color);
        }
        at = match.capturedEnd();
    }
    return html + line.mid(at).toHtmlEscaped();
}

} // namespace

QString announcementHtml(const QString& message, const QString& linkColor)
{
    QStringList paragraphs;
    for (const QString& line : message.split(u'\n'))
        paragraphs << lineHtml(line, linkColor);
    return paragraphs.join(u"<br>"_s);
}

} // namespace orvex
