/*
 * Turns the detailed dialog's RTF into a QTextDocument in one pass over the text. Run dispatches
 * each character: braces push or pop a copy of the group state, a backslash starts a control word,
 * and other characters gather in text_. Flush writes the gathered text with the current group's
 * bold and colour. Because of this, every change of group, colour, weight or paragraph flushes
 * first, so earlier text keeps its formatting. The colour table is built from red, green and blue
 * words closed by semicolons; \cf later picks its entries by index.
 */
#include "exception/report/viewer/rtf_reader.h"

#include <QColor>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QVector>

#include <algorithm>
#include <cctype>
#include <string>

#include "exception/report/viewer/viewer_text.h"

namespace zivovaduv {

namespace {

// Far beyond every parameter of the pages (colour parts, tab stops in twips), and small enough
// that one more digit cannot overflow.
constexpr int kLargestParameter = 9999999;

int ColourPart(int number) {
    // A parameter-less red, green or blue passes -1 here and becomes 0.
    return std::clamp(number, 0, 255);
}

struct TGroupState {
    // Each group holds its own copy, so a brace opens a group that inherits the outer state, and
    // the closing brace restores it.
    bool Skip = false;  // font table and other destinations
    bool ColourTable = false;
    bool Bold = false;
    int Colour = 0;
};

class TRTFReader {
  public:
    TRTFReader(QTextDocument& document, std::string_view rtf)
        : document_(document), cursor_(&document), rtf_(rtf) {}

    void Run() {
        document_.clear();
        cursor_ = QTextCursor(&document_);
        states_.push_back({});
        while (at_ < rtf_.size()) {
            const char c = rtf_[at_];
            if (c == '{') {
                // Text gathered so far belongs to the outer group, so it is written before the
                // state changes.
                Flush();
                states_.push_back(states_.back());
                ++at_;
            } else if (c == '}') {
                Flush();
                // The base state is never popped, so extra closing braces leave State valid.
                if (states_.size() > 1) {
                    states_.pop_back();
                }
                ++at_;
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the RTF source are not text; paragraphs come only from \par.
                ++at_;
            } else {
                Character(c);
                ++at_;
            }
        }
        Flush();
    }

  private:
    TGroupState& State() { return states_.back(); }

    void Character(char c) {
        if (State().ColourTable) {
            // A semicolon closes one entry: "\red255\green0\blue0;" appends (255, 0, 0), and a
            // bare leading ";" appends the reset black as entry 0.
            if (c == ';') {
                colours_.push_back(pending_);
                pending_ = QColor(0, 0, 0);
            }
            return;
        }
        if (!State().Skip) {
            text_ += c;
        }
    }

    void ControlWord() {
        ++at_;
        if (at_ >= rtf_.size()) {
            return;
        }
        const char first = rtf_[at_];
        if (!std::isalpha(static_cast<unsigned char>(first))) {
            ++at_;
            // Escaped braces and backslash become text; any other control symbol is consumed and
            // dropped.
            if (first == '\\' || first == '{' || first == '}') {
                Character(first);
            }
            return;
        }
        std::string word;
        while (at_ < rtf_.size() && std::isalpha(static_cast<unsigned char>(rtf_[at_]))) {
            word += rtf_[at_++];
        }
        bool hasNumber = false;
        int number = 0;
        bool negative = false;
        if (at_ < rtf_.size() && rtf_[at_] == '-') {
            negative = true;
            ++at_;
        }
        // The text arrives on a socket: a parameter of any length is read whole, its value
        // held at a bound far beyond every one the pages use.
        while (at_ < rtf_.size() && std::isdigit(static_cast<unsigned char>(rtf_[at_]))) {
            hasNumber = true;
            number = std::min(number * 10 + (rtf_[at_++] - '0'), kLargestParameter);
        }
        if (negative) {
            number = -number;
        }
        // One space after a control word is its delimiter, not text: "\tx720 " reads the word tx
        // with 720.
        if (at_ < rtf_.size() && rtf_[at_] == ' ') {
            ++at_;
        }
        // A word without digits gets -1, which the cases below read as "no number".
        Apply(word, hasNumber ? number : -1);
    }

    void Apply(const std::string& word, int number) {
        if (word == "fonttbl") {
            State().Skip = true;
        } else if (word == "colortbl") {
            State().ColourTable = true;
            colours_.clear();
            pending_ = QColor(0, 0, 0);
        } else if (word == "red") {
            pending_.setRed(ColourPart(number));
        } else if (word == "green") {
            pending_.setGreen(ColourPart(number));
        } else if (word == "blue") {
            pending_.setBlue(ColourPart(number));
        } else if (State().Skip || State().ColourTable) {
            return;
        } else if (word == "cf") {
            Flush();
            // A missing or negative index falls back to 0, which Flush paints black.
            State().Colour = number < 0 ? 0 : number;
        } else if (word == "b") {
            Flush();
            // A bare \b passes -1 and turns bold on; only \b0 turns it off.
            State().Bold = number != 0;
        } else if (word == "par") {
            Flush();
            cursor_.insertBlock(blockFormat_);
        } else if (word == "tab") {
            // Added to the pending text without a flush, since a tab changes no formatting.
            text_ += '\t';
        } else if (word == "pard") {
            Flush();
            tabs_.clear();
            blockFormat_ = QTextBlockFormat();
            cursor_.setBlockFormat(blockFormat_);
        } else if (word == "tx") {
            // The document lays out in pixels: 1440 twips and 96 pixels to the inch, as the
            // page measured its tab stop.
            tabs_.push_back(QTextOption::Tab(number / 15.0, QTextOption::LeftTab));
            // With 720 twips the stop lies at 48 pixels; each \tx adds a stop until the next \pard
            // clears them.
            blockFormat_.setTabPositions(tabs_);
            cursor_.setBlockFormat(blockFormat_);
        }
    }

    void Flush() {
        if (text_.empty()) {
            return;
        }
        QTextCharFormat format;
        format.setFontWeight(State().Bold ? QFont::Bold : QFont::Normal);
        const int colour = State().Colour;
        // Index 0 and any index past the table give black.
        format.setForeground(colour > 0 && colour < colours_.size() ? colours_[colour]
                                                                    : QColor(Qt::black));
        cursor_.insertText(FromLibraryText(text_), format);
        text_.clear();
    }

    QTextDocument& document_;
    QTextCursor cursor_;
    std::string_view rtf_;
    std::size_t at_ = 0;
    QVector<TGroupState> states_;
    // Entry 0 is the table's empty "auto" colour.
    QVector<QColor> colours_;
    QColor pending_;
    QList<QTextOption::Tab> tabs_;
    QTextBlockFormat blockFormat_;
    std::string text_;
};

}  // namespace

void LoadRichEditText(QTextDocument& document, std::string_view rtf) {
    TRTFReader(document, rtf).Run();
}

}  // namespace zivovaduv
