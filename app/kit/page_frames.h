#pragma once

#include "app/kit/icon_button.h"
#include "app/kit/icons.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace orvex {

class ElidedLabel;
class ValueAnimation;

// Indeterminate linear progress: a bar sweeping across a faint track while shown.
class LinearProgressBar final : public QWidget
{
    Q_OBJECT
public:
    explicit LinearProgressBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {100, 2}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_sweep;
};

// The back control of a page: an arrow that points back (mirrored in right to left). A click does
// what the back action does there: the sheet or dialog that holds it closes, or its page is popped
// (the page's pop guard may refuse). A floating one stands on its own disc in the page's top start
// corner; the navigator gives one to every pushed page that has no back control of its own.
class PageBackButton final : public IconButton
{
    Q_OBJECT
public:
    enum class Look { plain, floating };

    explicit PageBackButton(QWidget* parent = nullptr, Look look = Look::plain);

    Look look() const { return m_look; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    Look m_look;
};

// The flat app bar of pages: back button, bold title and actions at the end, on the page
// background.
class PageAppBar final : public QWidget
{
    Q_OBJECT
public:
    explicit PageAppBar(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // An icon before the title, in `color`; the caller sets it again when the theme changes.
    void setTitleIcon(Icon icon, const QColor& color);
    void setActions(const QList<QWidget*>& actions);
    void setBackVisible(bool visible);
    void setTransparent(bool transparent);

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    IconLabel* m_titleIcon = nullptr;
    QWidget* m_back;
    QHBoxLayout* m_actions;
    bool m_transparent = false;
};

// Base of the page frames: page background, app bar, content area.
class PageFrame : public QWidget
{
    Q_OBJECT
public:
    explicit PageFrame(const QString& title, QWidget* parent = nullptr);

    PageAppBar* appBar() const { return m_appBar; }
    void setTitle(const QString& title);
    // Replaces the content.
    void setBody(QWidget* body);
    QWidget* body() const { return m_body; }

signals:
    void backRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    QVBoxLayout* pageLayout() const { return m_layout; }

private:
    PageAppBar* m_appBar;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_body;
};

// Title, actions and body: the panel systems' form and detail pages.
class TitledFormPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit TitledFormPage(
        const QString& title, QWidget* body = nullptr, const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);
};

// Title with a thin progress bar while busy, a body and an optional action at the bottom.
class ProgressPageFrame final : public PageFrame
{
    Q_OBJECT
public:
    explicit ProgressPageFrame(
        const QString& title, QWidget* body = nullptr, QWidget* bottomAction = nullptr, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setBottomAction(QWidget* action);
    QWidget* bottomAction() const { return m_bottom; }

private:
    LinearProgressBar* m_progress;
    QWidget* m_bottomHost;
    QPointer<QWidget> m_bottom;
    bool m_busy = false;
};

// The page that hosts the agent tools panel.
class AgentToolsPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit AgentToolsPage(QWidget* panel = nullptr, QWidget* parent = nullptr);
};

// Shows the top part of its content, `share` of its height, so that a body can fold away
// anchored at the top while its children keep their natural size.
class RevealBox final : public QWidget
{
public:
    explicit RevealBox(QWidget* parent) : QWidget(parent) { }

    void setContent(QWidget* content);
    void setShare(qreal share);
    qreal share() const { return m_share; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent*) override { layoutContent(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int contentHeight(int w) const;
    void layoutContent();

    QWidget* m_content = nullptr;
    qreal m_share = 1;
};

// A form section whose body can fold away under its header.
class CollapsibleSectionCard final : public QWidget
{
    Q_OBJECT
public:
    CollapsibleSectionCard(
        Icon icon, const QColor& color, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // Without a toggle action the section is always open and its header does not react.
    void setOnToggle(std::function<void()> onToggle);
    void setExpanded(bool expanded);
    void setTrailing(QWidget* trailing);
    void setChildren(const QList<QWidget*>& children);
    void setSubtitle(const QString& subtitle);

    bool isExpanded() const { return m_expanded; }
    bool isToggleable() const { return bool(m_onToggle); }
    bool isOpen() const { return !m_onToggle || m_expanded; }
    // Share of the body's height on screen (0 folded, 1 open) and the chevron's turn (0..0.5).
    qreal revealed() const;
    qreal chevronTurn() const;
    QWidget* header() const { return m_header; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync(bool animate);

    QWidget* m_header;
    ElidedLabel* m_subtitle;
    QHBoxLayout* m_headerRow;
    QPointer<QWidget> m_trailing;
    QWidget* m_chevron;
    class RevealBox* m_reveal;
    QWidget* m_content;
    QVBoxLayout* m_contentLayout;
    QList<QPointer<QWidget>> m_children;
    std::function<void()> m_onToggle;
    bool m_expanded = false;
    bool m_hovered = false;
    ValueAnimation* m_turn;
    ValueAnimation* m_height;
};

} // namespace orvex
