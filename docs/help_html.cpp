// help-html: turns the examiner's manual (Markdown, UTF-8) into the HTML
// page that the programs' help window shows.
//
//   help-html MANUAL.md OUTPUT.html
//
// Qt's own Markdown reader (CommonMark with GitHub's tables) parses the
// manual; every heading gets an anchor ("h1", "h2", ...) and a table of
// contents of the chapter and section headings goes before the text, so
// the page can be read in any browser as well as in the help window.
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cstdio>

int main(int argc, char** argv)
{
    // No display is needed to lay out a document.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: help-html MANUAL.md OUTPUT.html\n");
        return 2;
    }
    QFile input(QString::fromLocal8Bit(argv[1]));
    if (!input.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "help-html: cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument manual;
    manual.setMarkdown(QString::fromUtf8(input.readAll()));

    QString contents;
    QString title;
    int number = 0;
    for (QTextBlock block = manual.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        if (level == 0)
            continue;
        const QString anchor = QStringLiteral("h%1").arg(++number);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorNames({anchor});
        cursor.mergeCharFormat(format);
        const QString text = block.text().toHtmlEscaped();
        if (level == 1 && title.isEmpty()) {
            title = block.text();
            continue;
        }
        if (level <= 3)
            contents += QStringLiteral("<li style=\"margin-left:%1em\"><a href=\"#%2\">%3</a></li>\n")
                            .arg((level - 2) * 1.5)
                            .arg(anchor, text);
    }
    manual.setMetaInformation(QTextDocument::DocumentTitle, title);

    QString html = manual.toHtml();
    // The reader's own font and the usual heading spaces: the body's font
    // and the headings' zero margins that Qt writes are left out.
    html.replace(QRegularExpression(QStringLiteral("<body style=\"[^\"]*\">")),
                 QStringLiteral("<body>"));
    html.replace(QRegularExpression(QStringLiteral("<h([1-6]) style=\"[^\"]*\">")),
                 QStringLiteral("<h\\1>"));
    // The contents stand after the title (the first heading's block).
    const int afterTitle = html.indexOf(QStringLiteral("</h1>"));
    if (afterTitle >= 0 && !contents.isEmpty()) {
        const QString toc = QStringLiteral("\n<p><b>目次</b></p>\n<ul style=\"list-style-type:none\">\n") +
                            contents + QStringLiteral("</ul>\n<hr />\n");
        html.insert(afterTitle + 5, toc);
    }

    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        output.write(html.toUtf8()) < 0 || !output.flush()) {
        std::fprintf(stderr, "help-html: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
