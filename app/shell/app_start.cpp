#include "app/shell/app_start.h"

#include "app/base/data_workers.h"
#include "app/base/detach.h"
#include "app/base/endable_wait.h"
#include "app/base/in_app_banner.h"
#include "app/base/run_end_holds.h"
#include "app/base/texts.h"
#include "app/data/local_notifier.h"
#include "app/kit/floating_logo.h"
#include "app/net/backend_client.h"
#include "app/session/app_state_provider.h"
#include "app/session/startup_providers.h"
#include "app/shell/app_root.h"
#include "app/shell/logic/session_area_list.h"
#include "app/shell/store_problem_screen.h"

#include "app/store/secure_storage_vault.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLocale>

#include <QDebug>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QScreen>
#include <QStackedLayout>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;

namespace orvex {

QCoro::Task<> precacheLogos()
{
    static const QStringList assets = {
        u":/assets/images/clean_logo.png"_s,
        u":/assets/images/clean_logo_dark.png"_s,
        u":/assets/images/orvex_logo.png"_s,
        u":/assets/images/nano.png"_s,
    };
    // Decoded in a worker, so the first frames go out meanwhile; only the pixmaps are made here.
    // The images are compiled in, so decoding is quick and needs no time-out of its own; a missing
    // or broken one is simply skipped.
    // Awaited through a wait that the end of the run also ends: a window closed before the decoding
    // is done must not leave this frame and its caller's suspended for ever.
    QFutureWatcher<QList<QImage>> watcher;
    EndableWait decoded;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &watcher, [&decoded] { decoded.finish(); });
    watcher.setFuture(QtConcurrent::run(&dataWorkers(), [] {
        QList<QImage> images;
        for (const QString& asset : assets) {
            QImage image = QImageReader(asset).read();
            // In the pixel format of a pixmap, so that making one on the UI thread copies nothing.
            image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
            images.append(std::move(image));
        }
        return images;
    }));
    if (!co_await decoded)
        co_return;
    QList<QImage> images = watcher.future().takeResult();
    for (qsizetype i = 0; i < images.size(); ++i) {
        if (!images[i].isNull())
            QPixmapCache::insert(assets[i], QPixmap::fromImage(std::move(images[i])));
        else
            qDebug("logo not decoded: %s", qPrintable(assets[i]));
    }
}

namespace {
// The scope of a frame that went while only memory held an operation on its way.
std::unique_ptr<ProviderScope>& lingeringScope()
{
    static std::unique_ptr<ProviderScope> scope;
    return scope;
}
} // namespace

AppFrame::AppFrame(QWidget* parent) : QWidget(parent), m_scope(std::make_unique<ProviderScope>())
{
    setObjectName(u"appShell"_s); // the name the host and its tests know the content by
    new QStackedLayout(this);
}

AppFrame::~AppFrame()
{
    // A banner still counting down commits while the session that runs its operation is here: the
    // window closing (and SIGTERM, which closes it) takes the controller before the end of the run.
    InAppBanner::instance().dismiss();
    // Screens first, then the values of the scope (controller, store) they watched.
    delete m_root;
    // An operation the disk refused is sent now or never: its controller stays until it was
    // answered (`endLingeringSession`, at the end of the run).
    if (runEndHolds() > 0 && !lingeringScope()) {
        lingeringScope() = std::move(m_scope);
        return;
    }
    m_scope->clear();
    // The controller is gone: the calls it left waiting end now instead of never.
    abortAllRequests();
}

void endLingeringSession(std::chrono::milliseconds limit)
{
    waitForRunEndHolds(limit);
    if (std::unique_ptr<ProviderScope> scope = std::move(lingeringScope())) {
        scope->clear();
        abortAllRequests();
    }
}

AppRoot* AppFrame::showRoot(RootModel* model)
{
    m_root = new AppRoot(model, nullptr, AppRoot::Start::underSplash);
    layout()->addWidget(m_root);
    return m_root;
}

static QString startupLanguage()
{
    // No settings to read the user's choice from: the system's language decides.
    return QLocale::system().language() == QLocale::Arabic ? u"ar"_s : u"en"_s;
}

// Large blocks (replies and caches of megabytes) go back to the system as soon as they are freed;
// smaller ones stay in the heap, where reusing them costs no fresh pages.
// Left to itself, glibc raises its threshold for that after the first large block is freed, and
// every later one stays in the heap for the rest of the run: a sign-in with a large reseller's
// data then keeps almost twice the memory a restart on the same data needs.
static void returnLargeBlocksWhenFreed()
{
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
#endif
}

QCoro::Task<bool> runApplication(QString preferencesPath, std::function<void(QWidget*)> present,
    std::function<void()> releaseSplash, RootModelFactory makeModel)
{
    returnLargeBlocksWhenFreed();
    // The built-in texts are read in a worker while the store opens; the first screen needs them.
    dataWorkers().start([] { appTextTable(); });
    // So is the splash picture, which the first frame shows.
    const QScreen* screen = QGuiApplication::primaryScreen();
    preloadSplashPicture(screen ? screen->devicePixelRatio() : 1.0);
    SecretVault* vault = applicationVault();
    auto restoring = restoreLastRun(preferencesPath, vault, sessionAreas());
    StartupBundle started = co_await std::move(restoring);
    std::optional<StoreRecovery> recovery;
    if (!started.store) {
        qWarning("start-up: the preferences could not be opened");
        // Renames and reads of a damaged file go to a worker: the window stays alive meanwhile.
        QFuture<StoreRecovery> looking = QtConcurrent::run(&dataWorkers(),
            [path = preferencesPath, report = started.opened] { return recoverPreferences(path, report); });
        recovery = co_await looking;
        if (recovery->movedAside) {
            auto again = restoreLastRun(preferencesPath, vault, sessionAreas());
            started = co_await std::move(again);
        }
        if (!started.store) {
            // Said on screen, never an empty window; nothing is written or renamed.
            if (recovery->problem == StoreProblem::setAside)
                recovery->problem = StoreProblem::unusable;
            auto* screen = new StoreProblemScreen(
                recovery->problem, startupLanguage(), recovery->detail,
                [problem = recovery->problem, preferencesPath, present, releaseSplash, makeModel] {
                    if (problem == StoreProblem::inUse) {
                        QCoreApplication::quit();
                        return;
                    }
                    // Tried afresh; the new start replaces this screen.
                    detach(runApplication(preferencesPath, present, releaseSplash, makeModel));
                },
                [] { QCoreApplication::quit(); });
            present(screen);
            releaseSplash();
            co_return false;
        }
    }

    if (recovery && recovery->movedAside) {
        // The user learns what happened, and chooses what becomes of the operations still read
        // from the damaged file, before the fresh start shows.
        auto* screen = new StoreProblemScreen(
            StoreProblem::setAside, startupLanguage(), recovery->detail, {}, {}, int(recovery->queued.size()));
        QPointer<StoreProblemScreen> shown(screen);
        EndableWait chosen(screen);
        bool sendQueued = false;
        QObject::connect(
            screen->findChild<QAbstractButton*>(u"storeProblemPrimary"_s), &QAbstractButton::clicked, screen, [&] {
                sendQueued = true;
                chosen.finish();
            });
        if (auto* without = screen->findChild<QAbstractButton*>(u"storeProblemClose"_s))
            QObject::connect(without, &QAbstractButton::clicked, screen, [&] { chosen.finish(); });
        present(screen);
        releaseSplash();
        if (!co_await chosen)
            co_return false;
        if (sendQueued && !recovery->queued.isEmpty()) {
            // Into the fresh outbox, on disk before the session starts: it sends them as it sends
            // every queued operation.
            QList<PendingOperation> outbox = started.store->readOutbox();
            for (const PendingOperation& op : std::as_const(recovery->queued)) {
                const bool known = std::any_of(
                    outbox.cbegin(), outbox.cend(), [&](const PendingOperation& o) { return o.opId == op.opId; });
                if (!known)
                    outbox.append(op);
            }
            auto saving = started.store->saveOutboxDurably(outbox);
            if (!co_await saving)
                qWarning("start-up: the operations read from the damaged file could not be saved yet");
        }
        if (shown)
            shown->deleteLater();
    }

    auto* frame = new AppFrame;
    overrideStartupProviders(frame->scope(), started);
    frame->scope().overrideWithValue(sessionAreasProvider, std::make_shared<SessionAreas>(sessionAreas()));
    frame->scope().overrideWithValue(
        localNotifierProvider, std::make_shared<LocalNotifier>(started.store ? started.store->prefs() : nullptr));
    QPointer<AppFrame> guard(frame);
    try {
        RootModel* model = makeModel(frame->scope(), frame);
        frame->showRoot(model);
        present(frame);
    } catch (const std::exception& e) {
        qWarning("start-up failed: %s", e.what());
        releaseSplash();
        co_return false;
    }

    // The first screen shows none of these logos: its frame goes first, the decoding after it.
    releaseSplash();
    auto precaching = precacheLogos();
    co_await std::move(precaching);
    co_return true;
}

} // namespace orvex
