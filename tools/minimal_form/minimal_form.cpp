// The yardstick of a varenta start: the least a Qt program costs that shows
// one Japanese form like varenta's main form (IPA P Gothic, a title, a text
// field with its label, a row of buttons) and ends once the form has been
// painted. scripts/bench-print sets a hand-off run's CPU time against it.
#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("IPA Pゴシック"), 10));
    QWidget form;
    form.setWindowTitle(QStringLiteral("ヴァレンタシステム"));
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("被験者のファイル名を入力してください。")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("ファイル名：")));
    row->addWidget(new QLineEdit);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    for (const QString& text : {QStringLiteral("ＯＫ"), QStringLiteral("プリンタの設定"), QStringLiteral("ヘルプ"),
                                QStringLiteral("終了")})
        buttons->addWidget(new QPushButton(text));
    layout->addLayout(buttons);
    form.show();
    // Ends after the first paint has been delivered.
    QTimer::singleShot(0, &form, [&form] {
        form.repaint();
        QApplication::quit();
    });
    return app.exec();
}
