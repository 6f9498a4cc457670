#include "tools/imgconv/resizeoptions.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <memory>
#include <mutex>

#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/msgout.h>

#include "common/documentoptions.h"
#include "common/filter.h"
#include "common/filterdoc.h"
#include "common/filterregistry.h"
#include "common/resizebase.h"
#include "common/sizesettings.h"
#include "formats/codecmessages.h"
#include "formats/codecregistry.h"
#include "formats/formatcodec.h"
#include "formats/standardcodecs.h"
#include "tools/imgconv/imageconverter.h"

namespace {

// How often the waiting front pulls the job's progress.
constexpr int kPollMilliseconds = 250;
constexpr int64_t kMillisecondsPerSecond = 1000;
constexpr int64_t kSecondsPerMinute = 60;
constexpr int64_t kSecondsPerHour = 3600;

// Set by a handler on whichever thread takes the signal, read by the
// waiting thread: a lock-free atomic, safe in a handler and between threads.
std::atomic<int> g_stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop signal must be safe in a signal handler");

void OnStopSignal(int signalNumber)
{
    g_stopSignal = signalNumber;
}

// SIGINT and SIGTERM stop the resize for the length of a run.
class StopSignals {
public:
    StopSignals()
    {
        g_stopSignal = 0;
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_handler = &OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_previousInt);
        sigaction(SIGTERM, &action, &m_previousTerm);
    }
    ~StopSignals()
    {
        sigaction(SIGINT, &m_previousInt, nullptr);
        sigaction(SIGTERM, &m_previousTerm, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction m_previousInt;
    struct sigaction m_previousTerm;
};

// Nobody is there to answer: the question is shown and declined.
bool DeclineRetry(const char* text)
{
    std::fprintf(stderr, "imgconv: %s no\n", BuildRetryQuestion(text).utf8_str().data());
    return false;
}

// The toolkit's log while a command runs: every error and warning as a
// line of its own, an immediate repetition left out (the document and its
// image may report the same failure).
class CommandLog : public wxLog {
public:
    explicit CommandLog(FILE* err) : m_err(err), m_previous(wxLog::SetActiveTarget(this)) {}
    ~CommandLog() override
    {
        wxLog::FlushActive();
        wxLog::SetActiveTarget(m_previous);
    }
    CommandLog(const CommandLog&) = delete;
    CommandLog& operator=(const CommandLog&) = delete;

    int GetErrorCount()
    {
        wxLog::FlushActive();
        return m_errors;
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level > wxLOG_Warning || text == m_last)
            return;
        m_last = text;
        if (level <= wxLOG_Error)
            ++m_errors;
        std::fprintf(m_err, "imgconv: %s\n", text.utf8_str().data());
    }

private:
    FILE* m_err;
    wxLog* m_previous;
    wxString m_last;
    int m_errors = 0;
};

// The parser's own complaints, kept for one line of ours.
class CapturedMessages : public wxMessageOutput {
public:
    CapturedMessages() : m_previous(wxMessageOutput::Set(this)) {}
    ~CapturedMessages() override { wxMessageOutput::Set(m_previous); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    void Output(const wxString& text) override { m_text += text; }
    wxString FirstLine() const { return m_text.BeforeFirst('\n').Strip(wxString::both); }

private:
    wxMessageOutput* m_previous;
    wxString m_text;
};

// The save job of the front: threaded like a Save As, its progress pulled
// by the waiting thread.
class ImgconvJob : public ResizeSaveBase {
public:
    ImgconvJob() : ResizeSaveBase(true) { Reset(); }

    bool IsPreview() const override { return false; }
    void OnReset() override {}
    bool OnProgress(float progress, float) override
    {
        m_progress = progress;
        return false;
    }
    void OnTerminate() override {}
    void OnFinished() override
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_bFinished = true;
        }
        m_changed.notify_all();
    }

    bool WaitFinished(int milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_bFinished; });
    }
    float GetProgress() const { return m_progress.load(); }

private:
    std::atomic<float> m_progress{0.0f};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_bFinished = false;
};

// The parser's argument array, in wide characters.
class WideArguments {
public:
    explicit WideArguments(const std::vector<std::string>& arguments)
    {
        m_texts.push_back(L"imgconv");
        for (const std::string& argument : arguments)
            m_texts.push_back(wxString::FromUTF8(argument.c_str()).ToStdWstring());
        for (std::wstring& text : m_texts)
            m_pointers.push_back(&text[0]);
        m_pointers.push_back(nullptr);
    }
    int Count() const { return static_cast<int>(m_texts.size()); }
    wchar_t** Pointers() { return m_pointers.data(); }

private:
    std::vector<std::wstring> m_texts;
    std::vector<wchar_t*> m_pointers;
};

std::vector<wxCmdLineEntryDesc> CommandEntries()
{
    std::vector<wxCmdLineEntryDesc> entries = {
        {wxCMD_LINE_PARAM, nullptr, nullptr, "IN", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "OUT", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    };
    AppendOptionEntries(entries, TransformOptionTable);
    AppendOptionEntries(entries, SizeOptionTable);
    AppendOptionEntries(entries, MethodOptionTable);
    entries.push_back({wxCMD_LINE_OPTION, nullptr, "threads", "Rows computed at once (by default all cores)",
                       wxCMD_LINE_VAL_NUMBER, 0});
    entries.push_back({wxCMD_LINE_SWITCH, nullptr, "methods", "List the resize methods", wxCMD_LINE_VAL_NONE, 0});
    entries.push_back({wxCMD_LINE_SWITCH, nullptr, "help", "Show this help", wxCMD_LINE_VAL_NONE, 0});
    entries.push_back({wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0});
    return entries;
}

int Usage(ImgconvOutput& output, const wxString& problem)
{
    std::fprintf(output.err, "imgconv: %s\n%s\n", problem.utf8_str().data(), kImgconvUsage);
    return kExitUsage;
}

} // namespace

std::string BuildImgconvHelp()
{
    wxString text = wxString(kImgconvUsage) + "\n       imgconv --methods\n       imgconv --help\n\n";
    text += "Converts the image IN into OUT; the content of IN decides its format, the extension of\n"
            "OUT the format written. With transform, size or method options the image is resized.\n"
            "Exits 0 on success, 1 when the conversion fails, 2 on wrong arguments.\n\n";
    text += "Options:\n";
    for (const wxCmdLineEntryDesc& entry : CommandEntries()) {
        if (entry.kind != wxCMD_LINE_OPTION && entry.kind != wxCMD_LINE_SWITCH)
            continue;
        wxString names;
        if (entry.shortName)
            names = wxString("-") + entry.shortName;
        if (entry.longName)
            names += (names.empty() ? "--" : ", --") + wxString(entry.longName);
        if (entry.kind == wxCMD_LINE_OPTION)
            names += entry.type == wxCMD_LINE_VAL_NUMBER ? " N" : " VALUE";
        text += wxString::Format("  %-28s %s\n", names, entry.description);
    }
    text += "\nSizes take a unit: -w 200% -h 200%, -w 1600pixels, -printw 10cm -res 300dpi.\n\n";
    text += wxString::FromUTF8(BuildFormatsText().c_str());
    return std::string(text.utf8_str().data());
}

namespace {

void PrintHelp(ImgconvOutput& output)
{
    std::fputs(BuildImgconvHelp().c_str(), output.out);
}

void PrintMethods(ImgconvOutput& output)
{
    for (int i = 0; i < GetFilterCount(); ++i) {
        const Filter* method = GetFilter(i);
        if (!method)
            continue;
        wxString presets;
        for (const amMethodPreset* preset : method->GetAllPresets()) {
            // "Custom-made" is the user's own slot, not a preset of the method.
            if (!preset->HasFlags(amMethodPreset::kBuiltIn) || preset->HasFlags(amMethodPreset::kUserMade))
                continue;
            if (!presets.empty())
                presets += ",";
            presets += preset->GetName();
        }
        std::fprintf(output.out, "%s\t%s\t%s\n", method->GetKey().utf8_str().data(),
                     method->GetName().utf8_str().data(), presets.utf8_str().data());
    }
}

// The plain conversion, as without options.
int Convert(const wxString& input, const wxString& outputPath, ImgconvOutput& output)
{
    string message;
    QelStringList warnings;
    const bool converted = ConvertImageFile(input.utf8_str(), outputPath.utf8_str(), message, &warnings);
    for (uint64_t i = 0; i < warnings.Count(); ++i)
        std::fprintf(output.err, "imgconv: warning: %s\n", warnings[i].c_str());
    if (!converted) {
        std::fprintf(output.err, "imgconv: %s\n", message.c_str());
        return kExitFailed;
    }
    return kExitDone;
}

void ShowProgress(ImgconvOutput& output, const std::string& line, bool& shown)
{
    if (output.progressSink) {
        output.progressSink(line);
        return;
    }
    if (!output.showProgress)
        return;
    // Back to the start of the line, the old text cleared.
    std::fprintf(output.err, "\r\033[Kimgconv: %s", line.c_str());
    std::fflush(output.err);
    shown = true;
}

void ClearProgress(ImgconvOutput& output, bool shown)
{
    if (shown) {
        std::fprintf(output.err, "\r\033[K");
        std::fflush(output.err);
    }
}

int Resize(const wxCmdLineParser& parser, const wxString& input, const wxString& outputPath, long threads,
           ImgconvOutput& output)
{
    CommandLog log(output.err);
    const wxString extension = wxString::FromUTF8(OutputExtension(outputPath.utf8_str()).c_str());
    const FormatCodec* codec = FindCodecByExtension(extension.utf8_str());
    if (!codec || codec->IsHidden() || !codec->CanEncode()) {
        std::fprintf(output.err, "imgconv: Unable to find a suitable codec for format '%s'\n",
                     extension.utf8_str().data());
        return kExitFailed;
    }

    FilterDoc document;
    if (!document.OpenFile(input)) {
        if (log.GetErrorCount() == 0)
            std::fprintf(output.err, "imgconv: Could not open file '%s'.\n", input.utf8_str().data());
        return kExitFailed;
    }
    std::unique_ptr<Filter> method = CreateFilter(-1);
    document.SetFilter(method.get());
    wxString problem;
    if (!ApplyDocumentOptions(parser, document, 0, problem))
        return Usage(output, problem);
    document.SetOutputFileName(wxFileName(outputPath));
    document.SetOutputFormat(extension);
    document.SetFileExistsAction(kFileExistsOverwrite);
    if (document.IsLargeOutput() && !SupportsLargeImages(extension.utf8_str())) {
        std::fprintf(output.err, "imgconv: '%s': The selected output format does not support large images.\n",
                     outputPath.utf8_str().data());
        return kExitFailed;
    }

    StopSignals signals;
    auto* job = new ImgconvJob;
    ResizeJobPtr<ImgconvJob> owner(job);
    if (threads > 0)
        job->SetRowThreadCount(static_cast<int>(threads));
    const wxString methodName = document.GetFilter() ? document.GetFilter()->GetName() : wxString();
    bool shown = false;
    int stoppedBy = 0;
    if (job->Start(&document)) {
        while (!job->WaitFinished(kPollMilliseconds)) {
            if (g_stopSignal != 0) {
                stoppedBy = g_stopSignal;
                job->Abort();
                break;
            }
            job->UpdateProgress();
            ShowProgress(output, FormatProgressLine(job->GetProgress(), job->GetTimeLeft()), shown);
        }
    }
    ClearProgress(output, shown);
    const bool succeeded = job->IsSucceeded() && stoppedBy == 0;
    const string encoderMessage = job->GetEncoderMessage();
    owner.reset();

    if (stoppedBy != 0) {
        log.GetErrorCount();
        std::fprintf(output.err, "imgconv: interrupted: '%s' was not written\n", outputPath.utf8_str().data());
        return kExitSignalBase + stoppedBy;
    }
    if (succeeded)
        return kExitDone;
    if (log.GetErrorCount() > 0)
        return kExitFailed;
    if (!encoderMessage.IsEmpty())
        std::fprintf(output.err, "imgconv: could not write '%s': %s\n", outputPath.utf8_str().data(),
                     encoderMessage.c_str());
    else
        std::fprintf(output.err, "imgconv: could not resize '%s' into '%s' with the method '%s'\n",
                     input.utf8_str().data(), outputPath.utf8_str().data(), methodName.utf8_str().data());
    return kExitFailed;
}

} // namespace

bool WantsResizeFront(int argc, char** argv)
{
    if (argc != 3)
        return true;
    return argv[1][0] == '-' || argv[2][0] == '-';
}

int RunResizeFront(int argc, char** argv)
{
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "imgconv: cannot start the toolkit\n");
        return kExitFailed;
    }
    SetCodecRetryCallback(&DeclineRetry);
    RegisterStandardCodecs();
    RegisterStandardFilters(nullptr);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    ImgconvOutput output;
    output.showProgress = isatty(fileno(stderr)) != 0;
    const int status = RunImgconvCommand(arguments, output);
    UnregisterFilters();
    ShutdownCodecs();
    return status;
}

int RunImgconvCommand(const std::vector<std::string>& arguments, ImgconvOutput& output)
{
    const std::vector<wxCmdLineEntryDesc> entries = CommandEntries();
    // An option word nobody knows is named as the user wrote it.
    for (const std::string& argument : arguments) {
        if (argument.compare(0, 2, "--") != 0 || argument.size() == 2)
            continue;
        const std::string name = argument.substr(2, argument.find('=') - 2);
        bool known = false;
        for (const wxCmdLineEntryDesc& entry : entries)
            known = known || (entry.longName && name == entry.longName);
        if (!known) {
            std::fprintf(output.err, "imgconv: unknown option '%s'\n%s\n", argument.c_str(), kImgconvUsage);
            return kExitUsage;
        }
    }
    WideArguments wide(arguments);
    wxCmdLineParser parser(wide.Count(), wide.Pointers());
    parser.SetDesc(entries.data());
    int parsed = 0;
    wxString complaint;
    {
        CapturedMessages messages;
        parsed = parser.Parse(false);
        complaint = messages.FirstLine();
    }
    if (parsed != 0)
        return Usage(output, complaint.empty() ? wxString("the arguments cannot be read") : complaint);

    if (parser.Found("help")) {
        PrintHelp(output);
        return kExitDone;
    }
    if (parser.Found("methods")) {
        PrintMethods(output);
        return kExitDone;
    }
    if (parser.GetParamCount() != 2)
        return Usage(output, "IN and OUT are needed");
    long threads = 0;
    if (parser.Found("threads", &threads) && threads < 1)
        return Usage(output, wxString::Format("--threads needs a whole number of 1 or more, not %ld", threads));

    const wxString input = parser.GetParam(0);
    const wxString outputPath = parser.GetParam(1);
    if (!HasDocumentOptions(parser))
        return Convert(input, outputPath, output);
    return Resize(parser, input, outputPath, threads, output);
}

std::string FormatProgressLine(float progress, int64_t timeLeftMilliseconds)
{
    const int percent = static_cast<int>(std::min(std::max(progress, 0.0f), 1.0f) * 100.0f);
    char text[96];
    if (timeLeftMilliseconds <= 0) {
        std::snprintf(text, sizeof(text), "%d%% done", percent);
        return text;
    }
    const int64_t seconds = (timeLeftMilliseconds + kMillisecondsPerSecond - 1) / kMillisecondsPerSecond;
    std::snprintf(text, sizeof(text), "%d%% done, about %lld:%02lld:%02lld left", percent,
                  static_cast<long long>(seconds / kSecondsPerHour),
                  static_cast<long long>(seconds % kSecondsPerHour / kSecondsPerMinute),
                  static_cast<long long>(seconds % kSecondsPerMinute));
    return text;
}

void RequestImgconvStop(int signalNumber)
{
    g_stopSignal = signalNumber;
}
