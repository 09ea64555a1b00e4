// The queue draws the debt operations' glyphs with the kit's icon font: they must stay its icons.

#include "app/debts/debt_outbox.h"
#include "app/kit/icons.h"

namespace orvex {

static_assert(debtglyphs::eventAvailable == char16_t(Icon::eventAvailable));
static_assert(debtglyphs::checkCircle == char16_t(Icon::checkCircle));
static_assert(debtglyphs::payments == char16_t(Icon::payments));
static_assert(debtglyphs::savings == char16_t(Icon::savings));
static_assert(debtglyphs::requestQuote == char16_t(Icon::requestQuote));

} // namespace orvex
