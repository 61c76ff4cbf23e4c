/*
 * Formats a person's name for display. Whitespace is collapsed, words are capitalised and the
 * particles are put in lower case. The first word, the last word and the second word are kept
 * whole, and so is the third when the second is a particle. The other middle words become an
 * initial with a dot, and the particles among them are dropped.
 */
#include "data/rules/person_name.h"

#include <QStringList>

namespace velkoran {

namespace {

// The words a name is taken in; the rest of a longer name is left out.
constexpr qsizetype kMaxWords = 20;

bool Particle(const QString& word) {
    static const QStringList particles{"de", "da", "do", "das", "dos"};
    return particles.contains(word, Qt::CaseInsensitive);
}

QString Capitalised(const QString& word) {
    return word.left(1).toUpper() + word.mid(1).toLower();
}

}  // namespace

QString FormatPersonName(const QString& name) {
    const QString text = name.simplified();
    if (text.isEmpty())
        return text;
    // simplified() has already collapsed runs of spaces, so splitting on one space gives no empty
    // words; a single word is only capitalised.
    QStringList words = text.split(u' ');
    if (words.size() > kMaxWords)
        words.resize(kMaxWords);
    if (words.size() == 1)
        return Capitalised(words.front());

    for (QString& word : words)
        word = Particle(word) ? word.toLower() : Capitalised(word);
    const bool secondIsParticle = Particle(words[1]);

    QStringList kept{words.front()};
    for (qsizetype i = 1; i < words.size() - 1; ++i) {
        const qsizetype position = i + 1;
        const QString& word = words[i];
        // Position counts from 1. With "Maria da Silva Santos Oliveira", "da" is at 2 and kept,
        // "Silva" is at 3 and kept because the second word is a particle, and "Santos" is at 4 and
        // gives "S.".
        if (position < 3 || (position == 3 && secondIsParticle))
            kept << word;
        else if (!Particle(word))
            kept << word.left(1) + QStringLiteral(".");
    }
    kept << words.back();
    return kept.join(u' ').trimmed();
}

}  // namespace velkoran
