#include "app/session/app_state.h"

namespace orvex {

#define COMMA ,

namespace {
// An optional field's argument is itself optional: given means "set to this value".
template <typename T> void take(T& field, const std::optional<T>& arg)
{
    if (arg)
        field = *arg;
}
template <typename T> void take(std::optional<T>& field, const std::optional<std::optional<T>>& arg)
{
    if (arg && *arg)
        field = *arg;
}
} // namespace

AppState AppState::copyWith(const Changes& c) const
{
    AppState next = *this;
#define ORVEX_TAKE_CHANGE(Type, name, init) take(next.name, c.name);
    ORVEX_APP_STATE_FIELDS(ORVEX_TAKE_CHANGE)
#undef ORVEX_TAKE_CHANGE
    return next;
}

#undef COMMA

} // namespace orvex
