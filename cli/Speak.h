#pragma once

#include <QStringList>

class QTextStream;
namespace speech {
class Speaker;
}

// vemba-cli speak [--language LANG] [--rate R] TEXT... and vemba-cli speak --voices: the
// arguments after "speak". Speaks the texts one after the other through the program's speaker
// and returns once they are spoken: 0 then, 1 with the reason when there is no engine or no
// voice for the language, 2 for a mistake in the command line.
int runSpeak(const QStringList& arguments, QTextStream& out, QTextStream& err);

// The same on the speaker given (tests pass one), waiting at most timeoutMs for it to start
// and for the speech to end.
int runSpeak(const QStringList& arguments, speech::Speaker& speaker, QTextStream& out,
             QTextStream& err, int timeoutMs);
