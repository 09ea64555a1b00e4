#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace orvex {

// How the shell presents a notice that is not quiet.
// info: something is kept for later, nothing is done yet (an operation queued offline); error: a
// write that failed.
enum class NoticeKind { success, warning, info, error };

// One message of the controller's notice stream. The listening shell shows a notice that is not
// quiet and whose trimmed text is not empty as a toast of its kind, and plays a short haptic
// feedback when `haptic` is set.
struct Notice
{
    std::optional<QString> text;
    bool quiet = false;
    bool haptic = false;
    NoticeKind kind = NoticeKind::success;

    // Whether a listener shows it as a toast.
    bool shown() const { return !quiet && text && !text->trimmed().isEmpty(); }
    bool operator==(const Notice&) const = default;
};

} // namespace orvex

Q_DECLARE_METATYPE(orvex::Notice)
