#include "collection/PdfReading.h"
#include "collection/CsvReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vantry {
namespace {

// Pages travel from the worker as UTF-8 with a form feed after each: the text
// holds no control characters but line ends and tabs (searchableText).
constexpr char PageEnd = '\f';
// A worker reads this many documents, then a fresh one goes on: what one
// document leaves allocated does not narrow the next one's memory bound for long.
constexpr int DocumentsPerWorker = 64;

QString workerProgram()
{
    const QString self = QCoreApplication::applicationFilePath();
    if (QFileInfo(self).fileName() == QLatin1String("vantry-collection"))
        return self;
    // Tests and tools linked with the library find the tool beside them.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantry-collection"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
}

// The cores this process may run on (taskset, a container's share), not all the machine has.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(1, QThread::idealThreadCount());
}

PdfText failed(const QString& problem, PdfText::Status status = PdfText::Status::Unreadable)
{
    PdfText text;
    text.status = status;
    text.problem = problem;
    return text;
}

QString signalText(int signal)
{
    switch (signal) {
    case SIGXCPU: return QStringLiteral("SIGXCPU");
    case SIGKILL: return QStringLiteral("SIGKILL");
    case SIGSEGV: return QStringLiteral("SIGSEGV");
    case SIGABRT: return QStringLiteral("SIGABRT");
    case SIGBUS: return QStringLiteral("SIGBUS");
    default: return QStringLiteral("signal %1").arg(signal);
    }
}

// A message between the two sides: a letter, the payload's length, a line end, the payload.
QByteArray message(char kind, const QByteArray& payload)
{
    return kind + QByteArray::number(payload.size()) + '\n' + payload;
}

// Takes one whole message off the front of `buffer`, if it holds one.
bool takeMessage(QByteArray& buffer, char& kind, QByteArray& payload)
{
    const qsizetype end = buffer.indexOf('\n');
    if (end < 1)
        return false;
    bool ok = false;
    const qsizetype size = buffer.mid(1, end - 1).toLongLong(&ok);
    if (!ok || size < 0 || buffer.size() < end + 1 + size)
        return false;
    kind = buffer[0];
    payload = buffer.mid(end + 1, size);
    buffer.remove(0, end + 1 + size);
    return true;
}

// One worker process and the document it is reading.
struct Worker {
    std::unique_ptr<QProcess> process;
    int index = -1; // the document it reads; -1: idle
    int documents = 0;
    QByteArray out;
    QElapsedTimer clock;
    bool overTime = false;
    bool overText = false;
};

class ReadingPool {
public:
    ReadingPool(const QStringList& files, const PdfBounds& bounds, const QString& program,
                const std::function<void(int, const PdfText&)>& take)
        : files_(files), bounds_(bounds), program_(program), take_(take)
    {
        workers_.resize(size_t(bounds.workers > 0 ? bounds.workers : usableCores()));
    }

    ~ReadingPool()
    {
        for (Worker& w : workers_)
            stop(w);
    }

    void run()
    {
        QTimer watch; // the wall-clock bound, checked a few times a second
        QObject::connect(&watch, &QTimer::timeout, [this] { enforceTime(); });
        watch.start(200);
        feed();
        while (delivered_ < files_.size())
            loop_.exec();
    }

private:
    // Gives every idle worker its next document, in order.
    void feed()
    {
        for (Worker& w : workers_) {
            while (w.index < 0 && next_ < files_.size() && next_ - delivered_ < 4 * int(workers_.size())) {
                const int index = next_++;
                if (const std::optional<PdfText> early = precheck(files_[index])) {
                    finish(index, *early);
                    continue;
                }
                send(w, index);
            }
        }
        deliver();
    }

    // What needs no worker: a missing file, or one that is no regular file (a FIFO would block the reader).
    static std::optional<PdfText> precheck(const QString& file)
    {
        const QFileInfo info(file);
        if (!info.exists())
            return failed(QStringLiteral("the file does not exist"), PdfText::Status::Missing);
        if (!info.isFile())
            return failed(QStringLiteral("not a regular file"));
        return std::nullopt;
    }

    void send(Worker& w, int index)
    {
        if (!w.process || w.documents >= DocumentsPerWorker) {
            stop(w);
            start(w);
        }
        w.index = index;
        w.out.clear();
        w.overTime = w.overText = false;
        ++w.documents;
        w.clock.start();
        w.process->write(message('D', QFile::encodeName(files_[index])));
    }

    void start(Worker& w)
    {
        w.process = std::make_unique<QProcess>();
        w.documents = 0;
        QProcess* process = w.process.get();
        const rlim_t memory = rlim_t(bounds_.memoryBytes);
        process->setChildProcessModifier([memory] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // The sanitizers reserve terabytes of address space up front.
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
#endif
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
        });
        Worker* raw = &w;
        QObject::connect(process, &QProcess::readyReadStandardOutput, [this, raw] { readFrom(*raw); });
        QObject::connect(process, &QProcess::finished, [this, raw](int, QProcess::ExitStatus) { ended(*raw); });
        QObject::connect(process, &QProcess::errorOccurred, [this, raw](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                ended(*raw);
        });
        process->start(program_, {QString::fromLatin1(kPdfTextWorkerArgument), QString::number(bounds_.pages),
                                  QString::number(bounds_.characters), QString::number(bounds_.seconds)});
    }

    void stop(Worker& w)
    {
        if (!w.process)
            return;
        QProcess* process = w.process.release();
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        process->closeWriteChannel(); // an idle worker ends at the end of its input
        if (w.index >= 0)
            process->kill();
        process->waitForFinished(5000);
        delete process;
    }

    void readFrom(Worker& w)
    {
        w.out += w.process->readAllStandardOutput();
        // The worker keeps to the bound itself; this holds should it not.
        if (w.out.size() > 4 * bounds_.characters + bounds_.pages + 1024 && !w.overText) {
            w.overText = true;
            w.process->kill();
            return;
        }
        char kind = 0;
        QByteArray payload;
        if (w.index < 0 || !takeMessage(w.out, kind, payload))
            return;
        PdfText text;
        if (kind == 'R') {
            text.status = PdfText::Status::Read;
            QList<QByteArray> pages = payload.split(PageEnd);
            pages.removeLast(); // after the last page's end
            for (const QByteArray& page : pages)
                text.pages.append(QString::fromUtf8(page));
        } else {
            text = failed(QString::fromUtf8(payload));
        }
        const int index = w.index;
        w.index = -1;
        finish(index, text);
        feed();
    }

    void enforceTime()
    {
        for (Worker& w : workers_)
            if (w.index >= 0 && !w.overTime && w.clock.elapsed() > qint64(bounds_.seconds) * 1000) {
                w.overTime = true;
                w.process->kill();
            }
    }

    // A worker that ended by itself or was ended: its document failed, and the next one gets a fresh worker.
    void ended(Worker& w)
    {
        QProcess& process = *w.process;
        const int index = w.index;
        if (index >= 0) {
            const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
            PdfText text;
            if (w.overTime)
                text = failed(QStringLiteral("over the time bound (%1 s)").arg(bounds_.seconds));
            else if (w.overText)
                text = failed(QStringLiteral("over the text bound (%1 characters)").arg(bounds_.characters));
            else if (process.error() == QProcess::FailedToStart)
                text = failed(QStringLiteral("the reading process could not start: %1").arg(process.errorString()));
            else if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGXCPU)
                text = failed(QStringLiteral("over the time bound (%1 s of processor time)").arg(bounds_.seconds));
            else if (process.exitStatus() == QProcess::CrashExit)
                // Past the memory bound the PDF library aborts rather than fail an allocation it cannot.
                text = failed(QStringLiteral("the PDF library failed on it (%1), over the memory bound (%2) or broken")
                                  .arg(signalText(process.exitCode()), byteCountText(bounds_.memoryBytes)));
            else
                text = failed(said.isEmpty() ? QStringLiteral("the reading process ended (status %1)").arg(process.exitCode()) : said);
            w.index = -1;
            finish(index, text);
        }
        // The process object goes once its signal has returned.
        QProcess* gone = w.process.release();
        QObject::disconnect(gone, nullptr, nullptr, nullptr);
        gone->deleteLater();
        feed();
    }

    void finish(int index, const PdfText& text)
    {
        done_.insert(index, text);
        deliver();
    }

    void deliver()
    {
        while (done_.contains(delivered_)) {
            const PdfText text = done_.take(delivered_);
            take_(delivered_, text);
            ++delivered_;
        }
        if (delivered_ >= files_.size())
            loop_.quit();
    }

    const QStringList& files_;
    PdfBounds bounds_;
    QString program_;
    const std::function<void(int, const PdfText&)>& take_;
    std::vector<Worker> workers_;
    int next_ = 0;
    int delivered_ = 0;
    QMap<int, PdfText> done_;
    QEventLoop loop_;
};

// Reads standard input to its end, or to the bytes asked for.
bool readExactly(QByteArray& into, qsizetype size)
{
    into.resize(size);
    qsizetype at = 0;
    while (at < size) {
        const ssize_t n = ::read(STDIN_FILENO, into.data() + at, size_t(size - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// The next document's name from the parent; false at the end of the input.
bool nextDocument(QString& file)
{
    QByteArray header;
    char c = 0;
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (c == '\n')
            break;
        header += c;
        if (header.size() > 20)
            return false;
    }
    bool ok = false;
    const qsizetype size = header.mid(1).toLongLong(&ok);
    QByteArray name;
    if (!ok || header.isEmpty() || header[0] != 'D' || size < 0 || size > 65536 || !readExactly(name, size))
        return false;
    file = QFile::decodeName(name);
    return true;
}

bool writeAll(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size()) && std::fflush(stdout) == 0;
}

} // namespace

PdfBounds defaultPdfBounds()
{
    PdfBounds bounds;
    auto take = [](const char* name, auto& value, qint64 unit = 1) {
        bool ok = false;
        const qint64 n = qEnvironmentVariable(name).toLongLong(&ok);
        if (ok && n > 0)
            value = decltype(value + 0)(n * unit);
    };
    take("VANTRY_PDF_SECONDS", bounds.seconds);
    take("VANTRY_PDF_MEMORY_MB", bounds.memoryBytes, qint64(1) << 20);
    take("VANTRY_PDF_PAGES", bounds.pages);
    take("VANTRY_PDF_CHARACTERS", bounds.characters);
    take("VANTRY_PDF_WORKERS", bounds.workers);
    return bounds;
}

void readPdfTexts(const QStringList& files, const PdfBounds& bounds, const std::function<void(int, const PdfText&)>& take)
{
    if (files.isEmpty())
        return;
    const QString program = workerProgram();
    if (program.isEmpty()) {
        for (int i = 0; i < files.size(); ++i)
            take(i, extractPdfText(files[i], bounds.pages, bounds.characters));
        return;
    }
    ReadingPool pool(files, bounds, program, take);
    pool.run();
}

int runPdfTextWorker(const QStringList& arguments)
{
    if (arguments.size() != 3) {
        std::fputs("usage: --pdf-text-worker PAGES CHARACTERS SECONDS, the documents on standard input\n", stderr);
        return 2;
    }
    const int pages = arguments[0].toInt();
    const qint64 characters = arguments[1].toLongLong();
    const rlim_t seconds = rlim_t(arguments[2].toLongLong());
    QString file;
    while (nextDocument(file)) {
        // Each document gets its own share of processor time: the bound counts from now.
        rusage used{};
        ::getrusage(RUSAGE_SELF, &used);
        rlimit cpu{};
        ::getrlimit(RLIMIT_CPU, &cpu);
        cpu.rlim_cur = rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + seconds + 1;
        if (cpu.rlim_max != RLIM_INFINITY && cpu.rlim_cur > cpu.rlim_max)
            cpu.rlim_cur = cpu.rlim_max;
        ::setrlimit(RLIMIT_CPU, &cpu);
        PdfText text;
        try {
            text = extractPdfText(file, pages, characters);
        } catch (const std::bad_alloc&) {
            text = PdfText();
            text.status = PdfText::Status::Unreadable;
            text.problem = QStringLiteral("over the memory bound");
        }
        QByteArray reply;
        if (text.status == PdfText::Status::Read) {
            QByteArray body;
            for (const QString& page : text.pages)
                body += page.toUtf8() + PageEnd;
            reply = message('R', body);
        } else {
            reply = message('F', text.problem.toUtf8());
        }
        if (!writeAll(reply))
            return 1;
    }
    return 0;
}

} // namespace vantry
