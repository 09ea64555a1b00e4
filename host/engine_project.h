#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

// What the host hands the engine: where the application and its data lie, and the arguments for
// the application's entry. A value; the window keeps its own copy.
struct EngineProject
{
    // The paths are built from `dataFolder` by plain concatenation and stay as given (relative
    // paths are resolved by the engine against the program's folder).
    explicit EngineProject(const QString& dataFolder);

    QString assetsPath;
    QString icuDataPath;
    QString appLibraryPath;
    std::string entryPoint; // empty: the library's default entry
    std::vector<std::string> entryArguments; // UTF-8
    int32_t option1 = 0;
    int32_t option2 = 0;

    void setEntryArguments(std::vector<std::string> arguments) { entryArguments = std::move(arguments); }
};

// The UTF-8 form of a null-terminated UTF-16 text; empty for no text and for text that is not
// valid UTF-16 (an unpaired surrogate).
std::string utf8FromUtf16(const char16_t* text);

// The program's arguments after the program path, each as UTF-8; an argument that is not valid
// text in the system's encoding becomes an empty text at its place.
std::vector<std::string> commandLineArguments(int argc, char** argv);

} // namespace orvex
