#include "plugins/desktop_geolocation.h"
#include "plugins/desktop_sharing.h"
#include "plugins/desktop_time_zone.h"
#include "plugins/desktop_url_launcher.h"
#include "plugins/dialog_runner.h"
#include "plugins/firebase_stand_ins.h"
#include "plugins/keychain_secure_storage.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QDirIterator>
#include <QTemporaryDir>
#include <QTest>

using namespace orvex;
using namespace Qt::StringLiterals;

namespace {

// A keychain that fails every call with `code`, or answers from a map once `answers` is set.
class FakeKeychain final : public SecureStorage
{
public:
    QString code;
    bool answers = false;
    QHash<QString, QString> stored;
    // Counts reads, writes and removals, the failing ones included, so a case can prove that the
    // keychain was left alone.
    int calls = 0;

    // Fixed to true, so when the wrapping storage reports false, that comes from its own switch to
    // memory.
    bool isPersistent() const override { return true; }
    // A missing key is a success holding no value, which is different from a failure. The key is
    // taken by value because a coroutine keeps its own copy of such a parameter, while a reference
    // could dangle after a suspension.
    QCoro::Task<PlatformResult<std::optional<QString>>> read(QString key) override
    {
        ++calls;
        if (!answers)
            co_return PlatformResult<std::optional<QString>>::failure({code, u"no"_s});
        co_return PlatformResult<std::optional<QString>>::success(
            stored.contains(key) ? std::optional(stored[key]) : std::nullopt);
    }
    QCoro::Task<PlatformStatus> write(QString key, QString value) override
    {
        ++calls;
        if (!answers)
            co_return PlatformStatus::failure({code, u"no"_s});
        stored.insert(key, value);
        co_return PlatformStatus::success();
    }
    QCoro::Task<PlatformStatus> remove(QString key) override
    {
        ++calls;
        if (!answers)
            co_return PlatformStatus::failure({code, u"no"_s});
        stored.remove(key);
        co_return PlatformStatus::success();
    }
};

// Folds a failed read and a missing key into the same empty result. Cases that must tell them
// apart have to look at the storage's own result.
std::optional<QString> readValue(SecureStorage& storage, const QString& key)
{
    auto result = QCoro::waitFor(storage.read(key));
    return result.ok() ? result.value() : std::nullopt;
}

bool treeContains(const QString& root, const QByteArray& needle)
{
    // The Hidden flag matters: without it the walk would skip folders such as .config and .local,
    // which is where the case below sends configuration and data.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void urlSchemeRule_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");

        QTest::newRow("https") << u"https://wa.me/9647701234567"_s << true;
        QTest::newRow("http router page") << u"http://10.0.0.1"_s << true;
        // Passes because QUrl turns the scheme into lower case while parsing.
        QTest::newRow("scheme in capitals") << u"HTTPS://example.com/a"_s << true;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("javascript") << u"javascript:alert(1)"_s << false;
        QTest::newRow("tel") << u"tel:+9647701234567"_s << false;
        QTest::newRow("whatsapp app link") << u"whatsapp://send?phone=1"_s << false;
        QTest::newRow("mailto") << u"mailto:a@b.example"_s << false;
        // The scheme alone is not enough: three slashes leave the host empty, and the URL is
        // refused.
        QTest::newRow("no host") << u"http:///path"_s << false;
        // Without a scheme QUrl parses this as a relative path, so it has neither scheme nor host.
        QTest::newRow("relative") << u"example.com"_s << false;
        QTest::newRow("empty") << QString() << false;
    }

    void urlSchemeRule()
    {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QList<QUrl> opened;
        DesktopUrlLauncher launcher([&opened](const QUrl& u) {
            opened.append(u);
            return true;
        });
        // Both entry points must agree on the rule, and the recorder shows that a refused URL
        // never reaches the desktop: its list stays empty.
        QCOMPARE(launcher.canOpen(QUrl(url)), opens);
        QCOMPARE(QCoro::waitFor(launcher.open(QUrl(url), LaunchMode::ExternalApplication)), opens);
        QCOMPARE(opened.size(), opens ? 1 : 0);
    }

    void secureStorageFallback_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("answeredBefore");
        QTest::addColumn<bool>("memoryOnly");

        // Falling back to memory depends on the error and on the past. With "other" the storage
        // falls back if the keychain has never answered, but reports the failure once it has. A
        // refusal by the user is reported even on the first call.
        QTest::newRow("no backend") << u"no_backend"_s << false << true;
        QTest::newRow("service not reachable") << u"other"_s << false << true;
        QTest::newRow("user refused") << u"access_denied_by_user"_s << false << false;
        QTest::newRow("keychain failing after it answered") << u"other"_s << true << false;
    }

    void secureStorageFallback()
    {
        QFETCH(QString, code);
        QFETCH(bool, answeredBefore);
        QFETCH(bool, memoryOnly);

        auto keychain = std::make_unique<FakeKeychain>();
        // Ownership moves into the storage on the next line. This raw pointer lets the case go on
        // steering the fake and is valid only while the storage keeps it.
        FakeKeychain* fake = keychain.get();
        FallbackSecureStorage storage(std::move(keychain));
        if (answeredBefore) {
            // One successful write makes the storage see a working keychain before the failures
            // begin.
            fake->answers = true;
            QVERIFY(QCoro::waitFor(storage.write(u"token"_s, u"t1"_s)).ok());
            fake->answers = false;
        }
        fake->code = code;

        const PlatformStatus written = QCoro::waitFor(storage.write(u"remember_me_password"_s, u"s3cret"_s));
        // A write kept in memory counts as a success, so the same flag gives the expected status
        // here and, negated, the expected persistence below.
        QCOMPARE(written.ok(), memoryOnly);
        QCOMPARE(storage.isPersistent(), !memoryOnly);
        if (!memoryOnly) {
            QCOMPARE(written.error->code, code);
            return;
        }
        // In memory for the run: readable and removable, and the keychain is not asked again.
        const int calls = fake->calls;
        QCOMPARE(readValue(storage, u"remember_me_password"_s), std::optional(u"s3cret"_s));
        QVERIFY(QCoro::waitFor(storage.remove(u"remember_me_password"_s)).ok());
        QCOMPARE(readValue(storage, u"remember_me_password"_s), std::nullopt);
        // The count was taken after the write, so the two reads and the removal in between must
        // all have been served from memory.
        QCOMPARE(fake->calls, calls);
    }

    // The real keychain plug-in, whatever this machine offers: a secret written is read back, and
    // it never lands in a file under the user's folders.
    void realSecureStorageNeverWritesInTheClear()
    {
        QTemporaryDir home;
        // The folders are redirected before the storage is built, so that files written under the
        // user's folders land in the tree searched at the end.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home.filePath(u".config"_s).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(u".local/share"_s).toUtf8());

        FallbackSecureStorage storage(std::make_unique<KeychainSecureStorage>(u"Orvex Pro test"_s));
        // The process id keeps two runs at the same time from touching each other's entry, since
        // the real keychain is shared by the user's programs.
        const QString key = u"orvex_test_"_s + QString::number(QCoreApplication::applicationPid());
        // The current time in milliseconds makes a needle that is unlikely to turn up in a file by
        // chance. It is plain ASCII, so the Latin-1 conversions do not change it.
        const QByteArray secret = "tok-" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
        QVERIFY(QCoro::waitFor(storage.write(key, QString::fromLatin1(secret))).ok());
        QCOMPARE(readValue(storage, key), std::optional(QString::fromLatin1(secret)));
        QVERIFY(QCoro::waitFor(storage.remove(key)).ok());
        QVERIFY(!treeContains(home.path(), secret));
    }

    // A dialog answers, or its window goes first (the user closed the main window meanwhile):
    // either way the waiting caller resumes, and nothing is deleted twice.
    void dialogEndsWithItsAnswerOrItsWindow_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::addColumn<int>("expected");
        QTest::newRow("accepted") << false << int(QDialog::Accepted);
        // Losing the window counts as a cancelled dialog, so callers need no third outcome.
        QTest::newRow("window closed first") << true << int(QDialog::Rejected);
    }

    void dialogEndsWithItsAnswerOrItsWindow()
    {
        QFETCH(bool, closeWindow);
        QFETCH(int, expected);
        auto* window = new QWidget;
        // The QPointer becomes null when the dialog is destroyed, whether by the helper or by its
        // parent window, and so it can be checked safely at the end.
        QPointer<QDialog> dialog = new QDialog(window);
        std::optional<int> result;
        // The pointers are passed as parameters and not captured. A coroutine copies its
        // parameters into its frame, but captures stay in the lambda object, which may be gone
        // when the coroutine resumes.
        auto run = [](QDialog* d, std::optional<int>* out) -> QCoro::Task<void> { *out = co_await runDialog(d); };
        auto task = run(dialog, &result);
        // The coroutine has started and is now suspended, waiting for the dialog.
        QVERIFY(!result);
        if (closeWindow)
            delete window;
        else
            dialog->accept();
        // Keeps processing events while it polls, so the caller may resume from the event loop and
        // not directly inside accept() or the delete.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, expected);
        if (!closeWindow)
            delete window;
        QVERIFY(!dialog);
    }

    void shareFileNames_data()
    {
        QTest::addColumn<QString>("requested");
        QTest::addColumn<QString>("saved");
        QTest::newRow("plain") << u"debts_2026-12.pdf"_s << u"debts_2026-12.pdf"_s;
        // Only the last path component survives, so a requested name cannot choose a folder.
        QTest::newRow("climbs out") << u"../../.bashrc"_s << u".bashrc"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s << u"passwd"_s;
        // A backslash separates folders here too, also on systems where it is a legal character in
        // a file name.
        QTest::newRow("windows separators") << u"a\\b\\report.pdf"_s << u"report.pdf"_s;
        // A name with nothing usable left becomes "shared".
        QTest::newRow("dot dot") << u".."_s << u"shared"_s;
        QTest::newRow("empty") << QString() << u"shared"_s;
    }

    void shareFileNames()
    {
        QFETCH(QString, requested);
        QFETCH(QString, saved);
        QCOMPARE(safeShareFileName(requested), saved);
    }

    // Sharing saves a copy (never over an earlier one) and opens it with the desktop.
    void shareSavesCopiesAndOpensThem()
    {
        QTemporaryDir dir;
        // This folder does not exist yet, so sharing has to create it.
        const QString folder = dir.filePath(u"shared"_s);
        QList<QUrl> opened;
        DesktopSharing sharing(folder, [&opened](const QUrl& u) {
            opened.append(u);
            return true;
        });
        const SharedFile file{"%PDF-1.4 first", u"../debts_2026-12.pdf"_s, u"application/pdf"_s};
        const auto first = QCoro::waitFor(sharing.shareFile(file, u"Debts"_s));
        QVERIFY(first.ok());
        QCOMPARE(first.value(), QDir(folder).filePath(u"debts_2026-12.pdf"_s));
        // Same name, other content: the copy is numbered before the extension, giving
        // "debts_2026-12 (2).pdf", and the first file keeps its bytes.
        const auto second = QCoro::waitFor(sharing.shareFile({"%PDF-1.4 second", file.fileName, file.mimeType}, {}));
        QVERIFY(second.ok());
        QCOMPARE(second.value(), QDir(folder).filePath(u"debts_2026-12 (2).pdf"_s));

        QFile saved(first.value());
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 first"));
        QCOMPARE(opened, (QList<QUrl>{QUrl::fromLocalFile(first.value()), QUrl::fromLocalFile(second.value())}));
    }

    void shareReportsWhenNothingOpensIt()
    {
        QTemporaryDir dir;
        // The callback reports that nothing opened the file. The copy must stay on disk all the
        // same, because the error message carries its path.
        DesktopSharing sharing(dir.path(), [](const QUrl&) { return false; });
        const auto result = QCoro::waitFor(sharing.shareFile({"x", u"a.pdf"_s, u"application/pdf"_s}, {}));
        QVERIFY(!result.ok());
        QVERIFY(QFile::exists(dir.filePath(u"a.pdf"_s)));
        // The screen can tell the user where the copy is.
        QCOMPARE(result.error().code, Sharing::kSavedNotOpened.toString());
        QCOMPARE(result.error().message, dir.filePath(u"a.pdf"_s));
    }

    void firebaseIsNotAvailable()
    {
        FirebaseCoreStandIn core;
        FirebaseAuthStandIn auth;
        QVERIFY(!core.isAvailable());
        const PlatformStatus init = QCoro::waitFor(core.initializeApp());
        QVERIFY(!init.ok());
        QCOMPARE(init.error->message, u"not available on this platform"_s);
        const auto signIn = QCoro::waitFor(auth.signInWithGoogleCredential(u"id"_s, u"access"_s));
        QVERIFY(!signIn.ok());
        QCOMPARE(signIn.error().message, u"not available on this platform"_s);
        // Signing out succeeds although the other calls fail, so a logout that checks this status
        // can still complete.
        QVERIFY(QCoro::waitFor(auth.signOut()).ok());
    }

    // Whatever position service this machine has (often none), a request ends within its limit.
    void positionRequestAlwaysEnds()
    {
        DesktopGeolocation geolocation;
        QElapsedTimer elapsed;
        elapsed.start();
        const PositionFix fix = QCoro::waitFor(geolocation.currentPosition(std::chrono::milliseconds(300)));
        // Used as an exclusive or: a fix holds either a position or an error, never both and never
        // neither.
        QVERIFY(fix.position.has_value() != fix.error.has_value());
        QVERIFY(elapsed.elapsed() < 5000);
    }

    void localTimeZoneFollowsTheSystem()
    {
        qputenv("TZ", "Asia/Baghdad");
        const auto zone = DesktopTimeZone().localTimeZone();
        // Unset before the checks, because a failing check returns from the function and would
        // leave the variable set for later cases.
        qunsetenv("TZ");
        QVERIFY(zone.ok());
        QCOMPARE(zone.value(), u"Asia/Baghdad"_s);
    }
};

// Creates a full QApplication, which the widgets and dialogs above need.
QTEST_MAIN(TestPlugins)
#include "test_plugins.moc"
