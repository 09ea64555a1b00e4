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

namespace {

QString linkHtml(const QString& label, const QString& address, const QString& color)
{
    // An address written without a scheme ("example.com/x") is a web address.
    QString target = address.trimmed();
    if (!target.toLower().startsWith(u"http"_s) && QUrl(target).scheme().isEmpty())
        target.prepend(u"https://"_s);
    const QUrl url(target, QUrl::StrictMode);
    if (!isOpenableLink(url))
        return label.toHtmlEscaped();
    return u"<a href=\"%1\" style=\"color:%2; font-weight:700; text-decoration:underline;\">%3</a>"_s.arg(
        QString::fromUtf8(url.toEncoded()).toHtmlEscaped(), color, label.toHtmlEscaped());
}

// Bold and italic marks inside a run of plain text.
QString emphasisHtml(const QString& text)
{
    static const QRegularExpression marks(u"\\*\\*(.+?)\\*\\*|_(.+?)_"_s);
    QString html;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : marks.globalMatch(text)) {
        html += text.mid(at, match.capturedStart() - at).toHtmlEscaped();
        if (match.capturedStart(1) >= 0)
            html += u"<b>"_s + match.captured(1).toHtmlEscaped() + u"</b>"_s;
        else
            html += u"<i>"_s + match.captured(2).toHtmlEscaped() + u"</i>"_s;
        at = match.capturedEnd();
    }
    return html + text.mid(at).toHtmlEscaped();
}

QString lineHtml(const QString& line, const QString& color)
{
    static const QRegularExpression links(
        u"\\[([^\\]]+)\\]\\(([^)\\s]+)\\)|(https?://\\S+)"_s, QRegularExpression::CaseInsensitiveOption);
    QString html;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : links.globalMatch(line)) {
        html += emphasisHtml(line.mid(at, match.capturedStart() - at));
        if (match.capturedStart(1) >= 0)
            html += linkHtml(match.captured(1), match.captured(2), color);
        else
            html += linkHtml(match.captured(3), match.captured(3), color);
        at = match.capturedEnd();
    }
    return html + emphasisHtml(line.mid(at));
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
