// Every test gets a private registry file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "registry/registry.h"
#include "zelktest/PrivateRegistry.h"

class RegistryFixture : public ::testing::Test {
protected:
    // A derived SetUp must call this one first: File(), FileText() and Folder() dereference
    // registry_, which is null until it has run and again after TearDown.
    void SetUp() override { registry_ = std::make_unique<zelktest::PrivateRegistry>(); }
    void TearDown() override { registry_.reset(); }
    const std::string& File() const { return registry_->File(); }
    std::string FileText() const { return zelktest::ReadFile(File()); }
    const std::filesystem::path& Folder() const { return registry_->Folder(); }

private:
    std::unique_ptr<zelktest::PrivateRegistry> registry_;
};
