#pragma once

#include "app/data/whatsapp_placeholders.h"
#include "app/kit/icons.h"
#include "app/kit/text_area.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;
class QTextOption;
class QVBoxLayout;

namespace orvex {

class AppSwitch;
class ValueAnimation;
class WaButton;

// The text field of a template. Its screen owns it; the editors below only show it. It knows
// whether it ever had the focus, so that a chip tapped before appends its token at the end.
class TemplateTextEdit final : public TextArea
{
    Q_OBJECT
public:
    explicit TemplateTextEdit(QWidget* parent = nullptr);
    // The text with its selection; -1 for a field that never had the focus.
    TemplateEdit edit() const;
    void applyEdit(const TemplateEdit& edit);
    // Between `minLines` and `maxLines` lines of its font, growing with the text.
    void setVisibleLines(int minLines, int maxLines);
    bool hadFocus() const { return m_hadFocus; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void fitHeight();
    bool m_hadFocus = false;
    int m_minLines = 3;
    int m_maxLines = 8;
};

// The token in place of the field's selection, then the editor's change callback.
void insertAtCursor(TemplateTextEdit* controller, const QString& token, const std::function<void()>& onChanged);

// A wrap of placeholder chips; each shows `label` and inserts `token` into the field.
class ChipWrap final : public QWidget
{
    Q_OBJECT
public:
    struct Chip
    {
        QString label;
        QString token;
    };
    ChipWrap(TemplateTextEdit* controller, const QList<Chip>& chips, std::function<void()> onChanged,
        QWidget* parent = nullptr);
    QList<QAbstractButton*> chips() const { return m_chips; }

private:
    QList<QAbstractButton*> m_chips;
};

// The reminder editor of the campaign: the field (5 to 10 lines), a divider and its six chips.
class CampaignTemplateEditor final : public QWidget
{
    Q_OBJECT
public:
    CampaignTemplateEditor(TemplateTextEdit* controller, std::function<void()> onChanged, QWidget* parent = nullptr);
    ChipWrap* chipWrap() const { return m_chips; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ChipWrap* m_chips;
};

// An alert's editor: the field (7 to 12 lines), its chips and the count of characters.
class AlertTemplateEditor final : public QWidget
{
    Q_OBJECT
public:
    AlertTemplateEditor(TemplateTextEdit* controller, const QStringList& placeholders, const QString& language,
        std::function<void()> onChanged, QWidget* parent = nullptr);
    ChipWrap* chipWrap() const { return m_chips; }
    QString countText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TemplateTextEdit> m_controller;
    ChipWrap* m_chips;
    QLabel* m_count;
    QString m_language;
};

// The chips of the message-settings editor for one kind: the alias in Arabic, else "Label {x}".
class PlaceholderChips final : public QWidget
{
    Q_OBJECT
public:
    PlaceholderChips(TemplateTextEdit* controller, WhatsAppTemplateKind kind, std::function<void()> onChanged,
        QWidget* parent = nullptr);
    ChipWrap* chipWrap() const { return m_chips; }

private:
    ChipWrap* m_chips;
};

// The three template tabs of the message settings.
class TemplateKindTabs final : public QWidget
{
    Q_OBJECT
public:
    TemplateKindTabs(
        WhatsAppTemplateKind kind, std::function<void(WhatsAppTemplateKind)> onSelect, QWidget* parent = nullptr);
    ~TemplateKindTabs() override;
    void setKind(WhatsAppTemplateKind kind);
    WhatsAppTemplateKind kind() const { return m_kind; }
    QSize sizeHint() const override { return {300, 44}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    WhatsAppTemplateKind m_kind;
    std::function<void(WhatsAppTemplateKind)> m_onSelect;
    ValueAnimation* m_slide;
};

// A chat bubble of the previews.
class PreviewBubble final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ shownText)
public:
    enum class Side { incoming, outgoing };
    PreviewBubble(Side side, QString emptyText, QWidget* parent = nullptr);
    void setText(const QString& text);
    QString shownText() const;
    // The time under the text; outgoing bubbles draw the read ticks after it.
    void setTime(const QString& time) { m_time = time; }
    void setMaxBubbleWidth(int width) { m_maxWidth = width; }
    bool isRightToLeftText() const { return m_rtl; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF bubbleRect(int width) const;
    QSizeF textBlock(int maxTextWidth) const;
    QTextOption textOption() const;
    Side m_side;
    QString m_emptyText;
    QString m_text;
    QString m_time;
    int m_maxWidth = 320;
    bool m_rtl = false;
};

// The text in a chat bubble on a chat background.
class ChatBubblePreview final : public QWidget
{
    Q_OBJECT
public:
    explicit ChatBubblePreview(QWidget* parent = nullptr);
    void setText(const QString& text);
    PreviewBubble* bubble() const { return m_bubble; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PreviewBubble* m_bubble;
};

// "As the subscriber gets it" over an incoming bubble.
class SubscriberViewPreview final : public QWidget
{
    Q_OBJECT
public:
    explicit SubscriberViewPreview(QWidget* parent = nullptr);
    void setText(const QString& text);
    PreviewBubble* bubble() const { return m_bubble; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PreviewBubble* m_bubble;
};

// The message settings' preview card: title, note and an outgoing bubble with the time now.
class ReceiptPreviewCard final : public QWidget
{
    Q_OBJECT
public:
    explicit ReceiptPreviewCard(QWidget* parent = nullptr);
    void setText(const QString& text);
    PreviewBubble* bubble() const { return m_bubble; }

private:
    PreviewBubble* m_bubble;
};

// An automatic alert: header with its switch, the preview of its text, the edit toggle and, while
// open, its editor.
class AlertToggleCard final : public QWidget
{
    Q_OBJECT
public:
    struct Setup
    {
        Icon icon;
        QColor color;
        QString title;
        QString description;
        QStringList placeholders;
        QString language;
    };
    AlertToggleCard(Setup setup, TemplateTextEdit* controller, QWidget* parent = nullptr);
    ~AlertToggleCard() override;
    void setEnabledValue(bool enabled);
    void setEditorOpen(bool open);
    bool isEditorOpen() const { return m_open; }
    void setOnToggle(std::function<void(bool)> onToggle) { m_onToggle = std::move(onToggle); }
    void setOnEditToggle(std::function<void()> onEditToggle) { m_onEditToggle = std::move(onEditToggle); }
    void setOnChanged(std::function<void()> onChanged) { m_onChanged = std::move(onChanged); }
    // Rebuilds the preview from the field.
    void refreshPreview();
    SubscriberViewPreview* preview() const { return m_preview; }
    AppSwitch* toggle() const { return m_switch; }
    QAbstractButton* editToggle() const;
    AlertTemplateEditor* editor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Setup m_setup;
    QPointer<TemplateTextEdit> m_controller;
    bool m_enabled = false;
    bool m_open = false;
    QWidget* m_header;
    AppSwitch* m_switch;
    SubscriberViewPreview* m_preview;
    WaButton* m_editButton;
    QWidget* m_editorBox;
    AlertTemplateEditor* m_editor;
    ValueAnimation* m_grow;
    ValueAnimation* m_border;
    std::function<void(bool)> m_onToggle;
    std::function<void()> m_onEditToggle;
    std::function<void()> m_onChanged;
};

} // namespace orvex
