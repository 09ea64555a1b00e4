#include "app/nano/ui/nano_pages.h"

#include "app/kit/app_theme.h"
#include "app/kit/page_table.h"
#include "app/nano/nano_sheet_request.h"
#include "app/nano/ui/nano_discover_sheet.h"
#include "app/nano/ui/nano_panel.h"
#include "app/nano/ui/nano_setup_sheet.h"

#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace orvex {

namespace {

// A sheet's content shown as a page of its own, on the page background.
class NanoPage final : public QWidget
{
public:
    explicit NanoPage(QWidget* content)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 48, 0, 0);
        column->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), appColors().pageBackground);
    }
};

} // namespace

void registerNanoPages(PageTable& table)
{
    table.add(routes::nanoPanel, [](ProviderScope& scope) -> QWidget* {
        std::optional<NanoSheetRequest> request = takePendingNanoSheet();
        if (!request)
            return nullptr;
        NanoPanelParams params{request->routerId, request->username, request->displayName, {}, request->target};
        return new NanoPage(new NanoPanel(NanoScreenContext::of(scope), std::move(params)));
    });
    table.add(routes::nanoSetup, [](ProviderScope& scope) -> QWidget* {
        std::optional<NanoSheetRequest> request = takePendingNanoSheet();
        if (!request)
            return nullptr;
        NanoSetupParams params{request->scope, request->routerId, request->username, request->displayName,
            request->sessionAddress, request->callerId, request->reading};
        return new NanoPage(new NanoSetupSheet(NanoScreenContext::of(scope), std::move(params)));
    });
    // The discovery searches the subscribers of the router the shell shows.
    table.add(routes::nanoDiscover, [](ProviderScope& scope) -> QWidget* {
        const NanoScreenContext context = NanoScreenContext::of(scope);
        if (context.routerId.isEmpty())
            return nullptr;
        return new NanoPage(new NanoDiscoverSheet(context, context.routerId));
    });
}

} // namespace orvex
