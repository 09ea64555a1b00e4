#pragma once

#include "app/debts/debt_prices.h"
#include "app/kit/page_frames.h"

#include <QHash>
#include <QPointer>

class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace orvex {

class AppController;
class GradientButton;

// The plans' debt prices of the own system: each plan with its default price and a field for
// its custom price, in thousands of dinars, saved together after a confirmation.
class DebtPricesPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit DebtPricesPage(AppController* controller, QWidget* parent = nullptr);

    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }
    QLineEdit* field(const QString& tag) const { return m_fields.value(tag); }
    GradientButton* saveButton() const { return m_save; }
    const QList<DebtPlanPrice>& prices() const { return m_prices; }

    QCoro::Task<> load();
    QCoro::Task<> save();
    void resetToDefault(const QString& tag);

private:
    QHash<QString, QString> fieldTexts() const;
    void onPriceEdited();
    void render();

    QPointer<AppController> m_controller;
    QString m_routerId;
    bool m_loading = true;
    bool m_saving = false;
    bool m_dirty = false;
    std::optional<QString> m_error;
    QList<DebtPlanPrice> m_prices;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, qint64> m_loaded;
    QStackedLayout* m_stack;
    QWidget* m_loadingView;
    QLabel* m_message;
    QWidget* m_listHost;
    QVBoxLayout* m_list;
    GradientButton* m_save;
};

} // namespace orvex
