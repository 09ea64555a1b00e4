#pragma once

#include <QString>
#include <QUrl>

namespace orvex {

// Whether a link of an announcement may be opened: http or https with a host, nothing else.
bool isOpenableLink(const QUrl& url);

// The message of an announcement as the rich text of a label: one paragraph per line, "**" marks
// bold, "_" marks italics, "[label](address)" and bare http(s) addresses are links drawn bold and
// underlined in `linkColor` (a colour name such as "#3b82f6"). Everything else is escaped; a link
// that may not be opened stays plain text.
QString announcementHtml(const QString& message, const QString& linkColor);

} // namespace orvex
