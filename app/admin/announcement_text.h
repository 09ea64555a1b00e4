#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace orvex {

// Whether a link of an announcement may be opened: http or https with a host, nothing else.
bool isOpenableLink(const QUrl& url);

// The address of a link of a message as it opens: trimmed, "https://" put in front unless it starts
// with "http" in any case; none when it names another scheme or is then no http or https address
// with a host.
std::optional<QUrl> announcementLinkUrl(const QString& address);

// The message of an announcement as the rich text of a label: one paragraph per line, "**" marks
// bold, "_" marks italics, "[label](address)" and bare addresses starting with "http://" or
// "https://" (in lower case) are links drawn bold and underlined in `linkColor` (a colour name such
// as "#3b82f6"); the marks are read left to right and do not nest. Everything else is escaped; a
// link that may not be opened stays plain text.
QString announcementHtml(const QString& message, const QString& linkColor);

} // namespace orvex
