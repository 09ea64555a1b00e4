// The yardstick of the start-up figures: a bare Qt Widgets window of the program's size with one
// label, closed right after its first frame under ORVEX_CLOSE_AFTER_FIRST_FRAME=1 as the program is.

#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {

class FirstFrameLabel final : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!m_painted && qEnvironmentVariableIntValue("ORVEX_CLOSE_AFTER_FIRST_FRAME") == 1)
            QTimer::singleShot(0, window(), [w = window()] { w->close(); });
        m_painted = true;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(480, 900);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new FirstFrameLabel(QStringLiteral("Orvex Pro"), &window));
    window.show();
    return QApplication::exec();
}
