#pragma once

#include <QLineEdit>
#include <QStackedWidget>

#include <functional>

class QAction;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace orvex {

// The staff's search field over a list: a clear button and the search glyph at its start, in the
// colours of the theme on show.
class StaffSearchField final : public QLineEdit
{
public:
    explicit StaffSearchField(const QString& objectName, QWidget* parent = nullptr);

private:
    void restyle();

    QAction* m_glyph = nullptr;
};

// The body of the staff's list screens: a spinner while the first load runs, a centred message
// when it failed, and the list in a scroll area that a pull at its top refreshes unless a load is
// already running.
class StaffListFrame final : public QStackedWidget
{
public:
    enum class Page { loading, message, list };

    StaffListFrame(std::function<bool()> loading, std::function<void()> refresh, QWidget* parent = nullptr);

    void show(Page page) { setCurrentIndex(int(page)); }
    // Shows `text` on the message page.
    void showMessage(const QString& text);
    QLabel* messageLabel() const { return m_message; }
    QScrollArea* scroll() const { return m_scroll; }
    // The list's column, inside the scroll area.
    QVBoxLayout* column() const { return m_column; }

private:
    QLabel* m_message = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
};

} // namespace orvex
