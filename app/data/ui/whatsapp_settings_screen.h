#pragma once

#include "app/data/whatsapp_placeholders.h"
#include "app/data/whatsapp_templates.h"
#include "app/kit/page_frames.h"

#include <QDateTime>
#include <QPointer>

class QLabel;
class QVBoxLayout;

namespace orvex {

class AppController;
class GradientButton;
class PlaceholderChips;
class ReceiptPreviewCard;
class SettingSwitchRow;
class TemplateKindTabs;
class TemplateTextEdit;

// The message settings' preview of a kind's (canonical) text with the sample debtor and items.
QString whatsAppSettingsPreview(
    WhatsAppTemplateKind kind, const QString& canonicalText, const QString& language, const QDateTime& now);

// The router's reminder and receipt texts with their two switches and a live preview. The editors
// hold the texts of the router they were filled for; a router change under the page refills them.
class WhatsAppSettingsScreen final : public PageFrame
{
    Q_OBJECT
public:
    explicit WhatsAppSettingsScreen(AppController& controller, QWidget* parent = nullptr);
    ~WhatsAppSettingsScreen() override;

    WhatsAppTemplateKind kind() const { return m_kind; }
    void setKind(WhatsAppTemplateKind kind);
    TemplateTextEdit* editorOf(WhatsAppTemplateKind kind) const;
    bool isDirty() const;
    bool isSynced() const { return m_synced; }
    // The router whose texts the editors hold.
    const QString& filledFor() const { return m_filledFor; }
    SettingSwitchRow* partialRow() const { return m_partialRow; }
    SettingSwitchRow* clearRow() const { return m_clearRow; }
    GradientButton* saveButton() const { return m_save; }
    QString previewText() const;
    QString counterText() const;
    void save();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void syncFromState();
    void refresh();
    void rebuildChips();

    QPointer<AppController> m_controller;
    QString m_language;
    WhatsAppTemplateKind m_kind = WhatsAppTemplateKind::reminder;
    bool m_synced = false;
    bool m_opened = false;
    QString m_filledFor;
    bool m_sendOnClear = false;
    bool m_sendOnPartial = false;
    TemplateTextEdit* m_editors[3];
    QWidget* m_spinner;
    QWidget* m_content;
    SettingSwitchRow* m_partialRow;
    SettingSwitchRow* m_clearRow;
    TemplateKindTabs* m_tabs;
    QVBoxLayout* m_chipsBox;
    PlaceholderChips* m_chips = nullptr;
    QLabel* m_fieldLabel;
    QVBoxLayout* m_editorBox;
    QLabel* m_counter;
    ReceiptPreviewCard* m_preview;
    GradientButton* m_save;
};

} // namespace orvex
