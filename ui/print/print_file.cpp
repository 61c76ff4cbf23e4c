/*
 * Turns the line table into the print file's bytes and writes them. PrintFileContents adds the
 * margin, an optional second copy and the final feed; WritePrintFile makes sure the folder exists
 * and replaces the file; PrintFilePath names the station's file.
 */
#include "ui/print/print_file.h"

#include "platform/cp1252.h"
#include "platform/text_file.h"

#include "ui/print/print_text.h"

#include <QDir>
#include <QFileInfo>

namespace velkoran {

QByteArray PrintFileContents(const PrintLineTable& table, const PrintFileForm& form) {
    const QString margin = Blanks(form.margin, form.marginLimit);
    const QString gap = Blanks(form.copiesGap, kCopiesGapLimit);
    QString text;
    for (const QString& line : table.Lines()) {
        // Margin and line are cut together at lineLimit. For example, a 30-blank margin before a
        // 132-character line gives 162 characters, which is under the page's 252, so nothing is
        // cut.
        text += (margin + line).left(form.lineLimit);
        if (form.copiesGap > 0) {
            // The second copy is appended without the margin and without the lineLimit cut.
            text += gap + line;
        }
        text += QLatin1String("\r\n");
    }
    for (int i = 0; i < form.finalFeed; ++i) {
        text += QLatin1String(" \r\n");
    }
    return toCp1252(text);
}

void WritePrintFile(const QString& path, const PrintLineTable& table, const PrintFileForm& form) {
    const QFileInfo file(path);
    // When the folder cannot be made, the file is not touched; both failures raise the same error.
    if (!QDir().mkpath(file.absolutePath()) || !replaceFile(path, PrintFileContents(table, form))) {
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo de impressão \"") +
                          file.fileName() + QStringLiteral("\" na pasta \"") +
                          QDir::toNativeSeparators(file.absolutePath()) +
                          QStringLiteral("\". Verifique se a pasta existe e se pode ser "
                                         "gravada."));
    }
}

QString PrintFilePath(const QString& programFolder, const QString& station) {
    return findFileIgnoringCase(programFolder + QStringLiteral("Interfac") + station +
                                QStringLiteral("/PedItens.txt"));
}

}  // namespace velkoran
