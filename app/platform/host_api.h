#pragma once

// The one interface between the host program and the application library (app.so). Plain C so
// that either side can be rebuilt alone; the host fills it, keeps it alive for the whole run and
// passes it to the library's entry `orvex_app_main`.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ORVEX_HOST_API_VERSION 1
#define ORVEX_APP_MAIN_SYMBOL "orvex_app_main"

typedef struct OrvexHostApi
{
    uint32_t version; /* ORVEX_HOST_API_VERSION */
    int32_t argumentCount; /* the program's arguments, without the program path */
    const char* const* arguments; /* UTF-8 texts; an argument that was not valid text is empty */
    const char* dataFolder; /* UTF-8, absolute: the folder that holds app.so */
    void* pluginRegistry; /* orvex::PluginRegistry*, owned by the host */
    void* host; /* handed back to the callbacks below */
    /* Makes `rootWidget` (a QWidget*) the window's content; the host takes it over. */
    void (*setContent)(void* host, void* rootWidget);
    /* The app has drawn its first frame: the host shows the window. Later calls do nothing. */
    void (*firstFrameReady)(void* host);
} OrvexHostApi;

/* Starts the application; returns 0 once it runs (its start-up goes on in the event loop). */
typedef int (*OrvexAppMainFunction)(const OrvexHostApi* api);

#ifdef __cplusplus
}
#endif
