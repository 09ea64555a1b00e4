/*
 * Tests the start-up code of the host program, from text conversion and window geometry up to the
 * finished executable. The first tests call plain functions with tables of inputs, which Qt Test
 * feeds row by row to a slot from the slot of the same name ending in _data. The later ones build
 * a real window, fill a plug-in registry, load the application library in-process and run the
 * binary as a child process. The class has no members, so no slot depends on another's result.
 */
#include "app/platform/file_selection.h"
#include "app/platform/firebase_auth.h"
#include "app/platform/firebase_core.h"
#include "app/platform/geolocation.h"
#include "app/platform/notifications.h"
#include "app/platform/printing.h"
#include "app/platform/secure_storage.h"
#include "app/platform/sharing.h"
#include "app/platform/time_zone.h"
#include "app/platform/url_launcher.h"
#include "host/engine_project.h"
#include "host/host_window.h"
#include "host/win32_window.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using namespace orvex;
using namespace Qt::StringLiterals;

using Arguments = std::vector<std::string>;
// Table cells travel through Qt's meta-type system, so addColumn and QFETCH need the vector type
// declared here.
Q_DECLARE_METATYPE(Arguments)

class TestHost : public QObject
{
    Q_OBJECT

private slots:
    void utf8FromUtf16_data()
    {
        QTest::addColumn<QString>("text"); // UTF-16, may hold lone surrogates
        QTest::addColumn<QByteArray>("utf8");

        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("ascii") << u"--foo"_s << QByteArray("--foo");
        QTest::newRow("arabic") << u"مرحبا"_s << u"مرحبا"_s.toUtf8();
        // U+1F600 is the pair D83D DE00 in UTF-16 and the four bytes F0 9F 98 80 in UTF-8. The
        // literal is split before the b because b is a hex digit and \x80b would be read as one
        // escape.
        QTest::newRow("surrogate pair") << u"a\U0001F600b"_s
                                        << QByteArray("a\xF0\x9F\x98\x80"
                                                      "b");
        // One unpaired surrogate empties the whole result: a, D83D, b gives no bytes at all, not
        // ab.
        QTest::newRow("lone high surrogate") << (u"a"_s + QChar(0xD83D) + u"b"_s) << QByteArray();
        QTest::newRow("high surrogate at the end") << (u"ab"_s + QChar(0xD83D)) << QByteArray();
        QTest::newRow("lone low surrogate") << (u"a"_s + QChar(0xDE00)) << QByteArray();
    }

    void utf8FromUtf16()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, utf8);
        // The function gets no length and must stop at the terminating zero, which utf16()
        // guarantees. An empty QString still yields a valid pointer, so the null case needs
        // utf8FromNoText.
        const std::string result = orvex::utf8FromUtf16(reinterpret_cast<const char16_t*>(text.utf16()));
        QCOMPARE(QByteArray::fromStdString(result), utf8);
    }

    void utf8FromNoText() { QVERIFY(orvex::utf8FromUtf16(nullptr).empty()); }

    void commandLineArguments_data()
    {
        QTest::addColumn<QList<QByteArray>>("argv"); // after the program path
        QTest::addColumn<Arguments>("expected");

        QTest::newRow("none") << QList<QByteArray>{} << Arguments{};
        QTest::newRow("two in order") << QList<QByteArray>{"--foo", "bar"} << Arguments{"--foo", "bar"};
        QTest::newRow("empty argument") << QList<QByteArray>{"a", "", "b"} << Arguments{"a", "", "b"};
        // An argument that is not UTF-8 becomes an empty string and is not dropped, so c stays at
        // index 2.
        QTest::newRow("invalid text keeps its place")
            << QList<QByteArray>{"a", "\xff\xfe", "c"} << Arguments{"a", "", "c"};
        QTest::newRow("utf-8 passes") << QList<QByteArray>{u"بغداد"_s.toUtf8()} << Arguments{u"بغداد"_s.toStdString()};
    }

    void commandLineArguments()
    {
        QFETCH(QList<QByteArray>, argv);
        QFETCH(Arguments, expected);
        // The byte arrays own the characters and pointers only borrows them, so program and argv
        // must outlive the call.
        QByteArray program("orvex_app");
        std::vector<char*> pointers{program.data()};
        // Taken by reference: data() of a loop copy would dangle after each pass.
        for (QByteArray& a : argv)
            pointers.push_back(a.data());
        // Built like main's argv, with a null after the last argument that the count leaves out.
        // For --foo and bar there are four pointers, the count is 3 and two strings come back, as
        // the program path is skipped.
        pointers.push_back(nullptr);
        QCOMPARE(orvex::commandLineArguments(int(pointers.size() - 1), pointers.data()), expected);
    }

    void engineProjectPaths()
    {
        const EngineProject project(u"data"_s);
        QCOMPARE(project.appLibraryPath, u"data/app.so"_s);
        QCOMPARE(project.icuDataPath, u"data/icudtl.dat"_s);
        QVERIFY(project.entryPoint.empty());
        QVERIFY(project.entryArguments.empty());
        QCOMPARE(project.option1, 0);
        QCOMPARE(project.option2, 0);
    }

    void windowRect_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QRect>("expected");

        // The base size is 480 x 900 at 96 dpi, centred in the available area: x = (1920 - 480) /
        // 2 = 720, y = (1080 - 900) / 2 = 90.
        QTest::newRow("1920x1080 at 96") << QRect(0, 0, 1920, 1080) << 96U << QRect(720, 90, 480, 900);
        QTest::newRow("2880x1620 at 144") << QRect(0, 0, 2880, 1620) << 144U << QRect(1080, 135, 720, 1350);
        // The origin is centred after scaling, not scaled after centring (which gave 1080, 135).
        QTest::newRow("1920x1080 at 144") << QRect(0, 0, 1920, 1080) << 144U << QRect(600, 0, 720, 1350);
        // Centring would give y = (768 - 900) / 2 = -66; the origin is held at the top of the area
        // and the height is not reduced.
        QTest::newRow("1366x768 keeps the title bar on screen")
            << QRect(0, 0, 1366, 768) << 96U << QRect(443, 0, 480, 900);
        QTest::newRow("panel at the top") << QRect(0, 32, 1920, 1048) << 96U << QRect(720, 106, 480, 900);
        QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << 96U << QRect(2320, 62, 480, 900);
        // x would be (400 - 480) / 2 = -40 and is held at the left edge, with the width kept.
        QTest::newRow("narrower than the window") << QRect(0, 0, 400, 1080) << 96U << QRect(0, 90, 480, 900);
    }

    void windowRect()
    {
        QFETCH(QRect, available);
        QFETCH(unsigned, dpi);
        QFETCH(QRect, expected);
        QCOMPARE(hostWindowRect(available, dpi), expected);
    }

    void minimumSize_data()
    {
        QTest::addColumn<unsigned>("dpi");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("96") << 96U << QSize(380, 600);
        // 380 x 600 scaled by 120 / 96 = 1.25.
        QTest::newRow("120") << 120U << QSize(475, 750);
        QTest::newRow("144") << 144U << QSize(570, 900);
    }

    void minimumSize()
    {
        QFETCH(unsigned, dpi);
        QFETCH(QSize, expected);
        QCOMPARE(minimumTrackingSize(dpi), expected);
    }

    // The window stays hidden until shown, keeps its content filling the client area, cannot be
    // made smaller than the minimum, and closing it destroys it.
    void windowLifecycle()
    {
        Win32Window window;
        QVERIFY(window.create(u"Orvex Pro"_s));
        QWidget* top = window.windowHandle();
        QVERIFY(top);
        QCOMPARE(top->windowTitle(), u"Orvex Pro"_s);
        QVERIFY(!top->isVisible());
        QCOMPARE(top->minimumSize(), QSize(380, 600));

        QWidget content;
        window.attachContent(&content);
        QCOMPARE(content.geometry(), window.clientRect());
        QVERIFY(window.show());
        QVERIFY(top->isVisible());
        top->resize(500, 700);
        QTRY_COMPARE(content.size(), QSize(500, 700));

        QPointer<QWidget> guard(top);
        // content lives on the stack, and a QWidget deletes its children, so it has to leave the
        // window before the close destroys top.
        content.setParent(nullptr); // the window does not own its content
        top->close();
        // The handle is cleared within close(), while the widget itself may go later through the
        // event loop, so guard is polled.
        QVERIFY(!window.windowHandle());
        QTRY_VERIFY(!guard);
    }

    void pluginsRegisterInOrder()
    {
        PluginRegistry registry;
        registerPlugins(registry);
        const QList<QByteArray> expected{"file_selection", "firebase_auth", "firebase_core", "secure_storage",
            "time_zone", "geolocation", "printing", "sharing", "url_launching", "notifications"};
        QCOMPARE(registry.names(), expected);

        // Each name carries the service of its interface.
        QVERIFY(registry.find<FileSelection>());
        QVERIFY(registry.find<FirebaseAuth>());
        QVERIFY(registry.find<FirebaseCore>());
        QVERIFY(registry.find<SecureStorage>());
        QVERIFY(registry.find<TimeZoneService>());
        QVERIFY(registry.find<Geolocation>());
        QVERIFY(registry.find<Printing>());
        QVERIFY(registry.find<Sharing>());
        QVERIFY(registry.find<UrlLauncher>());
        QVERIFY(registry.find<Notifications>());

        // A second window registers again: same order, no duplicates.
        registerPlugins(registry);
        QCOMPARE(registry.names(), expected);
    }

    // In-process with the real app.so: hidden until the application's first frame, then shown with
    // the application's root as its content.
    void showsAfterTheFirstFrame()
    {
        HostWindow window(EngineProject(QStringLiteral(ORVEX_DATA_DIR)));
        QVERIFY(window.create(u"Orvex Pro"_s));
        QWidget* top = window.windowHandle();
        QVERIFY(!top->isVisible());
        QTRY_VERIFY(top->isVisible());
        QWidget* root = top->findChild<QWidget*>(u"appShell"_s);
        QVERIFY(root);
        QTRY_COMPARE(root->size(), window.clientRect().size());
    }

    void noWindowWithoutTheLibrary()
    {
        QTemporaryDir empty;
        HostWindow window(EngineProject(empty.path()));
        QVERIFY(!window.create(u"Orvex Pro"_s));
    }

    void exitCode_data()
    {
        QTest::addColumn<bool>("withApp");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("no app.so") << false << 1;
        QTest::newRow("real app.so, closed after the first frame") << true << 0;
    }

    // Runs the real program offscreen.
    void exitCode()
    {
        QFETCH(bool, withApp);
        QFETCH(int, exitCode);

        QString program = QStringLiteral(ORVEX_APP_BINARY);
        QTemporaryDir dir;
        if (!withApp) {
            // A copy of the program in a folder without data/app.so beside it.
            const QString copy = dir.filePath(u"orvex_app"_s);
            QVERIFY(QFile::copy(program, copy));
            program = copy;
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        // Makes the program quit by itself; otherwise the row with the real library would run into
        // the time limit below.
        env.insert(u"ORVEX_CLOSE_AFTER_FIRST_FRAME"_s, u"1"_s);
        process.setProcessEnvironment(env);
        // The working directory is the temporary folder in both rows, so the real program cannot
        // find its data folder through it.
        process.setWorkingDirectory(dir.path());
        process.start(program, {u"--foo"_s, u"bar"_s});
        QVERIFY(process.waitForFinished(30000));
        // Checked before the code, since exitCode() means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), exitCode);
    }
};

QTEST_MAIN(TestHost)
#include "test_host.moc"
