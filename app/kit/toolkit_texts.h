#pragma once

#include <QString>

namespace orvex {

// The toolkit's own texts (the print dialog, a text field's menu, the buttons of its dialogs) in
// the language of `locale` ("ar", "en", ...): its translation is installed when the system has
// one, and none for English.
void useToolkitTexts(const QString& locale);

} // namespace orvex
