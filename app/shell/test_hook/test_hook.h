#pragma once

#include <QString>

namespace orvex {

// The end-to-end tests' window into a running program. Only the tests' own build of app.so has it
// (tests/e2e/CMakeLists.txt), never the program users run; even there it starts only when the
// environment names a local socket in ORVEX_TEST_HOOK.
//
// Over that socket the test sends one command a line and reads one answer a line:
//   page                  the home page and the route on top ("login", "routerChoice /routers"); a page
//                         pushed without a route name is named by its class ("systemChoice PlaceholderPage")
//   set <object> <text>   puts text into the line edit of that object name
//   click <object>        clicks the middle of the widget of that object name
//   count <object>        the number a painted counter of that object name shows
//   clickrow <view> <n>   clicks the middle of row n of that item view, on its viewport
//   accept <object>       accepts the dialog of that object name ("QFileDialog" after "set fileNameEdit")
//   error                 the error line of the sign-in screen
//   settled               "yes" once the splash has gone and the screen's and dialogs' entrances have ended
//   guide                 "intro", "tour" or "none": the guided tour on show
//   toast                 the text of the toast on show ("none" without one)
//   shot <file>           saves a picture of the window as PNG
//   key <action>          the back action as a user gives it: "escape", "alt+left" or "back" (the back
//                         key) to the focused widget, "mouseback" (the mouse's back button) on the window
//   direction             "ok" when the window reads in its language's direction: the application's
//                         direction (painters lay text out in it), every overlay's, and every visible
//                         label with Arabic text aligned to its start; else the faults, "; " between
//   banner                shows an undo banner of a sample payment
//   schedule <block>      the keys pending in that block of the local notifications
//   schedule <block> <key> due
//                         that pending entry falls due in a second
//   listview              the view of the subscribers list on show
// The program's secrets go to the test process over "<name>-secrets" instead of the desktop's
// keychain, so that a restarted program finds them again without a keychain on the test machine
// and without a secret ever touching the disk.
void installTestHookFromEnvironment();

} // namespace orvex
