#pragma once

// The reseller's EarthLink payments: the search, the kind chips, and one painted list of the summary,
// the month headers with their count and sum, the invoices and a footer, so that 6,000 invoices cost
// what a screenful does. A tap on an invoice opens its details.

#include "app/earthlink/el_payments.h"
#include "app/kit/page_frames.h"

#include <QAbstractListModel>
#include <QPersistentModelIndex>
#include <QStyledItemDelegate>
#include <QVariantAnimation>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLineEdit;
class QListView;

namespace orvex {

class ListChip;

// The list's items: the summary first, the view's rows, the footer last.
class ElPaymentsModel final : public QAbstractListModel
{
    Q_OBJECT
public:
    enum class Item { summary, month, invoice, footer };

    explicit ElPaymentsModel(const ElPaymentsState& state, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Item itemAt(int row) const;
    // The index into the view's months or the state's invoices of a month or invoice row.
    int indexAt(int row) const;
    void reset();

private:
    const ElPaymentsState& m_state;
};

class ElPaymentsDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ElPaymentsDelegate(
        const ElPaymentsState& state, const ElPaymentsModel& model, QString language, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
    void setSpinnerAngle(qreal angle) { m_angle = angle; }

signals:
    void invoiceTapped(int invoiceIndex);

private:
    const ElPaymentsState& m_state;
    const ElPaymentsModel& m_model;
    QString m_language;
    QPersistentModelIndex m_pressed;
    qreal m_angle = 0;
};

class ElPaymentsPage final : public PageFrame
{
    Q_OBJECT
public:
    ElPaymentsPage(std::function<std::shared_ptr<EarthlinkClient>()> client, QWidget* parent = nullptr);

    ElPaymentsState& state() { return *m_state; }
    QLineEdit* searchField() const { return m_search; }
    QListView* view() const { return m_view; }
    // The chips now shown: "All" first, then one per kind present.
    QList<ListChip*> chips() const { return m_chips; }
    // The footer's text (the error, the progress, or the empty state's).
    QString footerText() const;
    void openInvoice(int invoiceIndex);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderChips();
    QString text(const QString& arabic, const QString& english) const;

    QString m_lang;
    ElPaymentsState* m_state;
    QLineEdit* m_search;
    QWidget* m_chipBar;
    QHBoxLayout* m_chipRow;
    QList<ListChip*> m_chips;
    QList<ElInvoiceKind> m_chipKinds;
    ElPaymentsModel* m_model;
    ElPaymentsDelegate* m_delegate;
    QListView* m_view;
    QVariantAnimation m_spin;
    bool m_loadAsked = false;
};

// The kind chip's colour of an invoice row.
QColor invoiceKindColor(ElInvoiceKind kind);
// The footer's text of a state in a language.
QString paymentsFooterText(const ElPaymentsState& state, const QString& lang);

} // namespace orvex
