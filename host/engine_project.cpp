#include "host/engine_project.h"

#include <QStringDecoder>

namespace orvex {

EngineProject::EngineProject(const QString& dataFolder)
    : assetsPath(dataFolder + u"/assets"),
      icuDataPath(dataFolder + u"/icudtl.dat"),
      appLibraryPath(dataFolder + u"/app.so")
{ }

std::string utf8FromUtf16(const char16_t* text)
{
    if (!text)
        return {};
    size_t length = 0;
    while (text[length])
        ++length;
    // Refuse what a strict converter refuses: a high surrogate without its low one, or a lone low.
    for (size_t i = 0; i < length; ++i) {
        const char16_t c = text[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= length || !QChar::isLowSurrogate(text[i + 1]))
                return {};
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return {};
        }
    }
    const QByteArray utf8 = QStringView(text, qsizetype(length)).toUtf8();
    return std::string(utf8.constData(), size_t(utf8.size()));
}

#ifndef Q_OS_WIN
std::vector<std::string> commandLineArguments(int argc, char** argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        // argv is in the system's encoding; go through UTF-16 so that every argument meets the
        // same rule as on Windows.
        QStringDecoder decode(QStringDecoder::System);
        const QString text = decode(QByteArrayView(argv[i]));
        arguments.push_back(
            decode.hasError() ? std::string() : utf8FromUtf16(reinterpret_cast<const char16_t*>(text.utf16())));
    }
    return arguments;
}
#endif

} // namespace orvex
