#pragma once

// A new ticket to EarthLink's support: the departments the reseller may use and their kinds as
// chips, the subject and the description, up to three photos from the file selection service
// (scaled to 1800 x 1800 and stored as JPEG of quality 85), a confirmation and one multipart request.
// The page closes with true once the ticket is sent.

#include "app/base/json.h"
#include "app/earthlink/ui/el_ticket_sheets.h"
#include "app/kit/page_frames.h"
#include "app/platform/file_selection.h"

#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace orvex {

class BoxedTextField;
class CircularSpinner;
class GradientButton;

// The options of every photo pick.
ImagePickOptions ticketPhotoOptions();

class NewTicketPage final : public PageFrame
{
    Q_OBJECT
public:
    explicit NewTicketPage(TicketClientSource client, QWidget* parent = nullptr);

    // None while the departments load; empty when none may be used or the load failed.
    const std::optional<QList<JsonObject>>& departments() const { return m_departments; }
    const std::optional<JsonObject>& department() const { return m_department; }
    const std::optional<JsonObject>& kind() const { return m_kind; }
    const QStringList& attachments() const { return m_attachments; }
    bool sending() const { return m_sending; }
    QString error() const { return m_error; }
    BoxedTextField* subjectField() const { return m_subject; }
    BoxedTextField* descriptionField() const { return m_description; }
    QAbstractButton* sendButton() const;

    void chooseDepartment(int index);
    void chooseKind(int index);
    void removePhoto(int index);

    // The departments, once, as the page opens.
    QCoro::Task<> load();
    // "Gallery" or "Camera": a photo through the file selection service, appended when one came.
    QCoro::Task<> afterTicketSent(ImageSource source);
    // "Send the ticket": the checks, the confirmation and the request.
    QCoro::Task<> sendTicket();

private:
    void render();
    void renderChoices();
    void renderPhotos();
    QString text(const QString& arabic, const QString& english) const;

    TicketClientSource m_client;
    QString m_lang;
    std::optional<QList<JsonObject>> m_departments;
    std::optional<JsonObject> m_department;
    std::optional<JsonObject> m_kind;
    QStringList m_attachments;
    bool m_sending = false;
    QString m_error;
    QWidget* m_loading;
    CircularSpinner* m_spinner;
    QScrollArea* m_scrollArea;
    QWidget* m_form;
    QLabel* m_cannotOpen;
    QWidget* m_departmentChips;
    QWidget* m_kindChips;
    BoxedTextField* m_subject;
    BoxedTextField* m_description;
    QWidget* m_photos;
    QWidget* m_errorBox;
    QLabel* m_errorLabel;
    GradientButton* m_send;
    QWidget* m_bottom;
};

} // namespace orvex
