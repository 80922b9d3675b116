// Every test gets a private registry file.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "registry/registry.h"
#include "zelktest/TestSupport.h"

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = (dir_ / "registry.txt").string();
        env_ = std::make_unique<zelktest::ScopedEnv>("ZELK_REGISTRY_FILE", file_);
        zreg::ReloadRegistry();
    }
    void TearDown() override {
        env_.reset();
        zreg::ReloadRegistry();
    }
    const std::string& File() const { return file_; }
    std::string FileText() const { return zelktest::ReadFile(file_); }
    zelktest::TempDir dir_;

private:
    std::string file_;
    std::unique_ptr<zelktest::ScopedEnv> env_;
};
