#pragma once

#include <QWidget>

class QLabel;

namespace orvex {

// The red box of a form's or screen's error: icon and text, tinted background, thin border.
// Hidden while the message is empty; follows the theme.
class ErrorBox final : public QWidget
{
    Q_OBJECT
public:
    explicit ErrorBox(QWidget* parent = nullptr);
    void setMessage(const QString& message);
    QString message() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshColors();

    QLabel* m_text;
};

} // namespace orvex
