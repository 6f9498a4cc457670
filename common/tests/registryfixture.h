// Registers the eleven standard methods for a test and empties the registry
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include <wx/config.h>

#include "common/filterregistry.h"

// Each test starts with just the standard methods, since SetUp empties the registry first. Method
// finds a registered filter by key and lends out the registry's own object, to be used before
// TearDown unregisters it.
class RegisteredMethods : public ::testing::Test {
protected:
    void SetUp() override
    {
        UnregisterFilters();
        RegisterStandardFilters(nullptr);
    }
    void TearDown() override { UnregisterFilters(); }

    static Filter& Method(const char* key)
    {
        for (int i = 0; i < GetFilterCount(); ++i) {
            if (GetFilter(i)->GetKey() == key)
                return *GetFilter(i);
        }
        ADD_FAILURE() << "no method " << key;
        return *GetFilter(0);
    }
    // Gives the caller a filter of its own, or null, without a test failure, for an unknown key.
    static std::unique_ptr<Filter> Create(const char* key)
    {
        for (int i = 0; i < GetFilterCount(); ++i) {
            if (GetFilter(i)->GetKey() == key)
                return CreateFilter(i);
        }
        return nullptr;
    }
};
