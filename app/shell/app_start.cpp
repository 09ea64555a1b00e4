#include "app/shell/app_start.h"

#include "app/session/startup_providers.h"
#include "app/shell/app_root.h"
#include "app/store/secure_storage_vault.h"

#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QStackedLayout>

#include <QCoro/QCoroTimer>

using namespace Qt::StringLiterals;

namespace orvex {

std::function<QCoro::Task<>()>& localNotifierInit()
{
    static std::function<QCoro::Task<>()> init;
    return init;
}

QCoro::Task<> precacheLogos()
{
    static const QStringList assets = {
        u":/assets/images/clean_logo.png"_s,
        u":/assets/images/clean_logo_dark.png"_s,
        u":/assets/images/orvex_logo.png"_s,
        u":/assets/images/nano.png"_s,
    };
    for (const QString& asset : assets) {
        // The images are compiled in, so decoding is quick and needs no time-out of its own;
        // a missing or broken one is simply skipped.
        QImageReader reader(asset);
        const QImage image = reader.read();
        if (!image.isNull())
            QPixmapCache::insert(asset, QPixmap::fromImage(image));
        else
            qDebug("logo not decoded: %s", qPrintable(asset));
        auto breathe = QCoro::sleepFor(std::chrono::milliseconds(0)); // lets the event loop breathe
        co_await std::move(breathe);
    }
}

AppFrame::AppFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"appShell"_s); // the name the host and its tests know the content by
    new QStackedLayout(this);
}

AppFrame::~AppFrame()
{
    // Screens first, then the values of the scope (controller, store) they watched.
    delete m_root;
    m_scope.clear();
}

AppRoot* AppFrame::showRoot(RootModel* model)
{
    m_root = new AppRoot(model);
    layout()->addWidget(m_root);
    m_root->coverWithSplash();
    return m_root;
}

QCoro::Task<bool> runApplication(QString preferencesPath, std::function<void(QWidget*)> present,
    std::function<void()> releaseSplash, RootModelFactory makeModel)
{
    // Local notifications; any failure is swallowed and start-up goes on.
    if (auto& init = localNotifierInit()) {
        try {
            // Tasks are awaited from locals: GCC 12 destroys temporaries of a co_await twice.
            auto initialising = init();
            co_await std::move(initialising);
        } catch (...) {
            qDebug("local notifications unavailable");
        }
    }

    SecretVault* vault = applicationVault();
    auto restoring = restoreLastRun(preferencesPath, vault);
    const StartupBundle bundle = co_await std::move(restoring);
    if (!bundle.store) {
        qWarning("start-up failed: the preferences could not be opened");
        releaseSplash();
        co_return false;
    }

    auto* frame = new AppFrame;
    overrideStartupProviders(frame->scope(), bundle);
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

    auto precaching = precacheLogos();
    co_await std::move(precaching);
    releaseSplash();
    co_return true;
}

} // namespace orvex
