#pragma once

#include "app/kit/icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace orvex {

class AppCard;

// WhatsApp's own green, and the look colours of the link screens in the current theme.
QColor whatsAppGreen();
QColor waAmber();
QColor waRed();
QColor waGrey();

// A button of the WhatsApp screens: filled in a colour with white text, or a text button in it.
class WaButton final : public QAbstractButton
{
    Q_OBJECT
public:
    // `outlined`: a text button with a border in its colour.
    enum class Look { filled, text, outlined };
    WaButton(const QString& label, Look look, QColor color, std::optional<Icon> icon = std::nullopt,
        QWidget* parent = nullptr);
    void setColor(const QColor& color);
    void setLook(Look look);
    void setIconShown(bool shown);
    void setButtonHeight(int height);
    // A small spinner in place of the label.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Look m_look;
    QColor m_color;
    std::optional<Icon> m_icon;
    bool m_iconShown = true;
    int m_height;
    bool m_busy = false;
    class CircularSpinner* m_spinner = nullptr;
};

// The first card of the message settings: a green gradient with the chat icon and two lines.
class WhatsAppSettingsHeader final : public QWidget
{
    Q_OBJECT
public:
    explicit WhatsAppSettingsHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {320, 84}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The message settings' way to the debt-reminder campaign.
class BulkReminderCard final : public QWidget
{
    Q_OBJECT
public:
    explicit BulkReminderCard(std::function<void()> onPressed, QWidget* parent = nullptr);
    QAbstractButton* button() const { return m_button; }

private:
    QAbstractButton* m_button;
};

// A heading inside the link screen.
class WaSectionTitle final : public QWidget
{
    Q_OBJECT
public:
    explicit WaSectionTitle(QString text, QWidget* parent = nullptr);
    QString text() const { return m_text; }
    QSize sizeHint() const override { return {200, 34}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

// The framed panel of the link screen's status and QR area; its children stretch to its width.
class OutlinedPanel final : public QWidget
{
    Q_OBJECT
public:
    explicit OutlinedPanel(int innerSpace = 16, QWidget* parent = nullptr);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// An amber warning of the link screen.
class WarningNote final : public QWidget
{
    Q_OBJECT
public:
    explicit WarningNote(const QString& text, QWidget* parent = nullptr);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_label;
};

// The PNG after "base64," of a data URI; a null image when there is none or it does not decode.
QImage decodeQrDataUri(const QString& dataUri);

// The pairing QR on a white rounded panel, 210 by 210; a placeholder icon when it does not decode.
class WhatsAppQrImage final : public QWidget
{
    Q_OBJECT
public:
    explicit WhatsAppQrImage(const QString& dataUri, QWidget* parent = nullptr);
    void setDataUri(const QString& dataUri);
    bool hasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override { return {234, 234}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_dataUri;
    QImage m_image;
};

// Hands the pairing QR to the platform's sharing service (a saved copy opened with the desktop's
// viewer) with its caption; nothing is left in a shared temporary folder. Errors are swallowed.
void shareWhatsAppQr(QWidget* context, const QString& dataUri);

} // namespace orvex
