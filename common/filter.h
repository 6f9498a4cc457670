// A resize method: at once the set of its setting values and the code that
// resizes. The registry (filterregistry.h) keeps one prototype per method;
// documents, the preview, resize profiles and each job hold configured
// copies made with Clone.
//
// The operations on the method's descriptor rows, presets and default
// preset act on the registry's tables through the method index, which the
// prototype receives at registration and every copy inherits. On an object
// of an unregistered method they find empty lists.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <wx/string.h>

#include "common/methodsettings.h"
#include "foundation/geometry.h"

class ImageAccessor;
class ResizeJob;
class wxConfigBase;

// Four-character method id, most significant byte first: 'lanc' is
// 0x6C616E63.
constexpr uint32_t MethodId(const char (&text)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

class Filter : public amMethodSettings {
public:
    Filter() = default;
    ~Filter() override;

    // Appends the method's descriptor rows and built-in presets to its
    // entries of the registry's tables (through AddSettingRows and
    // AddBuiltInPreset).
    virtual void BuildSettings() = 0;
    virtual uint32_t GetId() const = 0;
    // 0..1 of the running Process; read from the GUI thread.
    virtual float GetProgress() = 0;
    virtual float GetPreviewProgress() { return GetProgress(); }
    // CreateNew with this filter's method index (and no values).
    virtual std::unique_ptr<Filter> CreateConfigured() const;
    virtual std::unique_ptr<Filter> CreateNew() const = 0;
    // Resizes the source rectangle (source pixels) onto the destination
    // rectangle (destination pixels), polling the job for abort. The
    // preview flag and key select the preview cache. False when the method
    // could not run; the job is then marked failed and stopping. An abort
    // answers true: the job knows it was stopped.
    virtual bool Process(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
                         const IntRect& destinationRect, ResizeJob& job, bool preview,
                         uint32_t previewKey) = 0;
    virtual wxString GetName() const = 0;
    // Lower case; used in configuration paths and settings texts.
    virtual wxString GetKey() const = 0;
    // Replaces the other's values by copies of this filter's and gives it
    // this filter's method index.
    virtual void CopySettingsTo(amMethodSettings& other) const;

    // A new object of the same method with this filter's values.
    std::unique_ptr<Filter> Clone() const;
    // Process with the preview flag and key the job gives.
    bool Run(ImageAccessor& source, const FloatRect& sourceRect, ImageAccessor& destination,
             const IntRect& destinationRect, ResizeJob& job);

    // "-m <key> -s "<settings text with short keys>"".
    wxString GetCommandLine() const;

    // The method's tables.
    //
    // Sets the method index, gives the method empty tables, runs
    // BuildSettings and appends "Custom-made" with the values of the first
    // listed preset.
    void InitMethod(int index);
    // Deletes the method's presets and tables.
    void ReleaseMethodLists();
    const std::vector<const FilterSettingInfo*>& GetSettingInfos() const;
    // The presets whose flags selected by the mask equal the value bits, in
    // list order; the list does not own them.
    std::vector<amMethodPreset*> GetPresetsByFlags(int value, int mask) const;
    std::vector<amMethodPreset*> GetListedPresets() const;
    std::vector<amMethodPreset*> GetAllPresets() const;
    // i = -1 (or past the end) appends. Returns the preset.
    amMethodPreset* InsertPreset(std::unique_ptr<amMethodPreset> preset, int i);
    // Marks the preset user-made (not built-in) and inserts it in front of
    // the last preset, "Custom-made".
    amMethodPreset* AddCustomPreset(std::unique_ptr<amMethodPreset> preset);
    // The first preset (of all / of the listed ones) whose display name
    // (with byDisplayName) or stored name equals the text; null when none.
    amMethodPreset* FindPreset(const wxString& name, bool byDisplayName, bool ignoreCase = false) const;
    amMethodPreset* FindListedPreset(const wxString& name, bool byDisplayName, bool ignoreCase = false) const;
    wxString GetDefaultPresetName() const;
    void SetDefaultPresetName(const wxString& name);
    // The listed preset of the default name, else the first listed one.
    amMethodPreset* GetDefaultPreset() const;
    // Replaces this object's values by those of the default preset (when
    // the method has presets).
    void ApplyDefaultPreset();

    // The method's presets in the application's configuration.
    //
    // "/Resize Methods/<key>/DefaultPreset" into the default preset name.
    void LoadDefaultPreset(wxConfigBase& config);
    // The user's presets of "/Custom presets/<key>", each added as a custom
    // preset; a name that an earlier preset already has (ignoring case) or
    // a settings text that does not parse is skipped. Returns the number
    // added.
    int LoadCustomPresets(wxConfigBase& config);
    // Writes the preset's settings text; false for an empty name or when
    // no configuration can be made. Entries of the same name in another
    // letter case are removed, so that an overwritten preset is read back
    // once.
    bool SaveCustomPreset(const amMethodPreset& preset) const;
    // Only for a user-made preset at position i of all presets: deletes its
    // group in the configuration.
    bool RemoveCustomPresetFromConfig(int i) const;
    // When the configuration lets go of it, takes the preset out of the list
    // and hands it to the caller; null otherwise.
    std::unique_ptr<amMethodPreset> DeleteCustomPreset(int i);

protected:
    // For BuildSettings.
    void AddSettingRows(const FilterSettingInfo* rows, int count);
    // A built-in preset with one (state, value) pair per descriptor row.
    struct PresetValue {
        int state;
        float value;
    };
    amMethodPreset* AddBuiltInPreset(const char* name, const std::vector<PresetValue>& values);

private:
    // Takes the preset out of the method's list and hands it over.
    std::unique_ptr<amMethodPreset> TakePreset(const amMethodPreset* preset);
};

// Deletes the method the pointer holds and clears the pointer.
void DeleteFilter(Filter*& filter);
