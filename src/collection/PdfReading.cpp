#include "collection/PdfReading.h"
#include "collection/CsvReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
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

QString workerProgram()
{
    const QString self = QCoreApplication::applicationFilePath();
    if (QFileInfo(self).fileName() == QLatin1String("vantry-collection"))
        return self;
    // Tests and tools linked with the library find the tool beside them.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vantry-collection"));
    return QFileInfo(beside).isExecutable() ? beside : QString();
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

// The cores this process may run on (taskset, a container's share), not all the machine has.
int usableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return qMax(1, QThread::idealThreadCount());
}

// One document in its worker.
struct Reading {
    int index = 0;
    std::unique_ptr<QProcess> process;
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
        workers_ = bounds.workers > 0 ? bounds.workers : usableCores();
    }

    void run()
    {
        QTimer watch; // the wall-clock bound, checked a few times a second
        QObject::connect(&watch, &QTimer::timeout, [this] { enforceTime(); });
        watch.start(200);
        startMore();
        while (delivered_ < files_.size())
            loop_.exec();
    }

private:
    void startMore()
    {
        // Results are handed on in order: at most a few finished ones wait for a slow one before them.
        while (next_ < files_.size() && int(running_.size()) < workers_ && next_ - delivered_ < 4 * workers_) {
            const int index = next_++;
            if (const std::optional<PdfText> early = precheck(files_[index])) {
                finish(index, *early);
                continue;
            }
            start(index);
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

    void start(int index)
    {
        auto reading = std::make_unique<Reading>();
        reading->index = index;
        reading->process = std::make_unique<QProcess>();
        QProcess* process = reading->process.get();
        const rlim_t memory = rlim_t(bounds_.memoryBytes);
        const rlim_t seconds = rlim_t(bounds_.seconds);
        process->setChildProcessModifier([memory, seconds] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
            // The sanitizers reserve terabytes of address space up front.
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
#endif
            const rlimit cpu{seconds, seconds + 5};
            ::setrlimit(RLIMIT_CPU, &cpu);
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
        });
        Reading* raw = reading.get();
        QObject::connect(process, &QProcess::readyReadStandardOutput, [this, raw] {
            raw->out += raw->process->readAllStandardOutput();
            // The worker keeps to the bound itself; this holds should it not.
            if (raw->out.size() > 4 * bounds_.characters + bounds_.pages + 1024 && !raw->overText) {
                raw->overText = true;
                raw->process->kill();
            }
        });
        QObject::connect(process, &QProcess::finished, [this, raw](int, QProcess::ExitStatus) { finished(raw); });
        QObject::connect(process, &QProcess::errorOccurred, [this, raw](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finished(raw);
        });
        process->start(program_, {QString::fromLatin1(kPdfTextWorkerArgument), QString::number(bounds_.pages),
                                  QString::number(bounds_.characters), files_[index]});
        reading->clock.start();
        running_.push_back(std::move(reading));
    }

    void enforceTime()
    {
        for (const auto& r : running_)
            if (!r->overTime && r->clock.elapsed() > qint64(bounds_.seconds) * 1000) {
                r->overTime = true;
                r->process->kill();
            }
    }

    void finished(Reading* raw)
    {
        QProcess& process = *raw->process;
        raw->out += process.readAllStandardOutput();
        const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), -1);
        PdfText text;
        if (raw->overTime)
            text = failed(QStringLiteral("over the time bound (%1 s)").arg(bounds_.seconds));
        else if (raw->overText)
            text = failed(QStringLiteral("over the text bound (%1 characters)").arg(bounds_.characters));
        else if (process.error() == QProcess::FailedToStart)
            text = failed(QStringLiteral("the reading process could not start: %1").arg(process.errorString()));
        else if (process.exitStatus() == QProcess::CrashExit && process.exitCode() == SIGXCPU)
            text = failed(QStringLiteral("over the time bound (%1 s of processor time)").arg(bounds_.seconds));
        else if (process.exitStatus() == QProcess::CrashExit)
            // Past the memory bound the PDF library aborts rather than fail an allocation it cannot.
            text = failed(QStringLiteral("the PDF library failed on it (%1), over the memory bound (%2) or broken")
                              .arg(signalText(process.exitCode()), byteCountText(bounds_.memoryBytes)));
        else if (process.exitCode() != 0)
            text = failed(said.isEmpty() ? QStringLiteral("the reading process failed (status %1)").arg(process.exitCode()) : said);
        else {
            text.status = PdfText::Status::Read;
            QList<QByteArray> pages = raw->out.split(PageEnd);
            pages.removeLast(); // after the last page's end
            for (const QByteArray& page : pages)
                text.pages.append(QString::fromUtf8(page));
        }
        const int index = raw->index;
        // The process object goes once its signal has returned.
        for (auto it = running_.begin(); it != running_.end(); ++it)
            if (it->get() == raw) {
                it->release()->process.release()->deleteLater();
                delete raw;
                running_.erase(it);
                break;
            }
        finish(index, text);
        startMore();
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
    int workers_ = 1;
    int next_ = 0;
    int delivered_ = 0;
    std::vector<std::unique_ptr<Reading>> running_;
    QMap<int, PdfText> done_;
    QEventLoop loop_;
};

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
        std::fputs("usage: --pdf-text-worker PAGES CHARACTERS FILE\n", stderr);
        return 2;
    }
    PdfText text;
    try {
        text = extractPdfText(arguments[2], arguments[0].toInt(), arguments[1].toLongLong());
    } catch (const std::bad_alloc&) {
        std::fputs("over the memory bound\n", stderr);
        return 1;
    }
    if (text.status != PdfText::Status::Read) {
        std::fputs(text.problem.toUtf8().append('\n').constData(), stderr);
        return 1;
    }
    for (const QString& page : text.pages) {
        const QByteArray bytes = page.toUtf8() + PageEnd;
        if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()))
            return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

} // namespace vantry
