/*
 * Tests the configuration tree through its class and through flat functions that reach the same
 * tree by a numeric handle. Each test has its own folder, in which the settings file doesn't exist
 * until something writes it. Several tests rely on the saving that happens when a Configuration
 * goes out of scope or is disposed of, as the next object on that path loads what the last one
 * left.
 */
#include <gmock/gmock.h>

#include <cstdlib>
#include <zelk/runtime.hpp>

#include "support/support.hpp"

namespace zelk::test {
namespace {

using ZelkRuntime::Configuration;

class ConfigurationApi : public testing::Test {
protected:
    const TempDir folder;
    const std::string path = folder.file("settings.txt");
};

TEST_F(ConfigurationApi, KeepsEveryKindOfValueFromOneObjectToTheNext) {
    const std::vector<uint8_t> data = {0, 0x7F, 0xFF};
    {
        // Nothing calls save(); the end of this scope writes the file that `read` loads.
        Configuration written(path);
        written.writeString("Name", "a = b");
        written.writeInt("Int", -42);
        written.writeFloat("Float", 1.0 / 3);
        written.createContext("Inner").writeBool("Bool", true);
        written.getContext("Inner")->writeData("Data", data);
    }
    const Configuration read(path);
    EXPECT_EQ(read.readString("Name"), "a = b");
    EXPECT_EQ(read.readInt("Int"), -42);
    // Exact equality needs a stored form that keeps every digit the double depends on.
    EXPECT_EQ(read.readFloat("Float"), 1.0 / 3);
    EXPECT_EQ(read.getContext("Inner")->readBool("Bool"), true);
    EXPECT_EQ(read.getContext("Inner")->readData("Data"), data);

    for (const char* key : {"Missing", "Inner"}) {
        EXPECT_FALSE(read.readString(key) || read.readInt(key) || read.readFloat(key) || read.readBool(key) ||
                     read.readData(key));
    }
    EXPECT_FALSE(read.getContext("Name"));
    // A value of the wrong kind throws, unlike a missing key or the name of a context, which give
    // an empty optional.
    EXPECT_THROW(read.readInt("Float"), std::invalid_argument);
    EXPECT_THROW(read.readFloat("Name"), std::invalid_argument);
}

TEST_F(ConfigurationApi, FlatGettersStayInsideTheirBuffers) {
    const Configuration tree(path);
    const uint64_t handle = tree.getSystemHandle();
    setConfiguration(handle, "Text", "01020304");

    char text[] = "xxxxx";
    EXPECT_FALSE(getConfiguration(handle, "Text", text, 0));
    EXPECT_TRUE(getConfiguration(handle, "Text", text, 4));
    // A size of 4 holds three characters and the NUL; the x after them is untouched.
    EXPECT_EQ(std::string(text, 5), std::string("010\0x", 5));

    uint8_t bytes[] = {9, 9, 9};
    uint64_t count = 0;
    EXPECT_TRUE(getBinaryConfiguration(handle, "Text", bytes, 2, &count));
    EXPECT_THAT(bytes, testing::ElementsAre(1, 2, 9));
    // The text is taken as the hex bytes 01 02 03 04, and the count tells the 2 that were stored,
    // not the 4 there are.
    EXPECT_EQ(count, 2U);

    float real = 0;
    setConfigurationFloat(handle, "Real", 0.25F);
    EXPECT_TRUE(getConfigurationFloat(handle, "Real", &real));
    EXPECT_EQ(real, 0.25F);
    EXPECT_FALSE(setConfiguration(handle, nullptr, "x") || setConfiguration(handle, "Text", nullptr) ||
                 getConfigurationInt(handle, "Text", nullptr));
}

TEST_F(ConfigurationApi, HandlesLastAsLongAsWhatTheyStandFor) {
    Configuration tree(path);
    const uint64_t root = tree.getSystemHandle();
    const uint64_t replaced = createContext(root, "Inner");
    const uint64_t inner = createContext(root, "Inner");
    // Creating Inner again replaced the first one, whose handle is now dead.
    EXPECT_FALSE(setConfigurationInt(replaced, "Key", 1));
    EXPECT_EQ(getContext(root, "Inner"), inner);
    EXPECT_FALSE(writeConfiguration(inner));

    closeConfiguration(root);
    // An object made from a handle doesn't own the tree, so disposing of it leaves the tree alive.
    Configuration(root).Dispose();
    EXPECT_TRUE(setConfigurationInt(inner, "Key", 1));

    tree.Dispose();
    tree.Dispose();
    EXPECT_FALSE(setConfigurationInt(root, "Key", 2) || setConfigurationInt(inner, "Key", 2));
    EXPECT_EQ(Configuration(path).getContext("Inner")->readInt("Key"), 1);
}

TEST_F(ConfigurationApi, AFileThatCouldNotBeLoadedIsOverwrittenOnlyOnRequest) {
    std::string tooDeep;
    for (int i = 0; i < 200; ++i) tooDeep += ">Deeper\n";
    writeText(path, tooDeep);

    Configuration(path).writeInt("Key", 1);
    // The temporary has been destroyed by now, but after a failed load it doesn't save by itself.
    EXPECT_EQ(readText(path), tooDeep);

    EXPECT_TRUE(Configuration(path).save());
    EXPECT_EQ(readText(path), "");
}

TEST_F(ConfigurationApi, LoadersGiveWholeFilesOrNothing) {
    writeText(path, "one\r\ntwo");
    size_t size = 99;
    EXPECT_EQ(loadBinaryFile(nullptr, folder.path().c_str(), &size), nullptr);
    // The extra slashes still name the same folder, so it is the length that is refused.
    EXPECT_EQ(loadBinaryFile((folder.path() + std::string(600, '/')).c_str(), "settings.txt", &size), nullptr);
    EXPECT_EQ(size, 99U);

    uint8_t* bytes = loadBinaryFile(folder.path().c_str(), "settings.txt", &size);
    char* text = loadTextFile(path.c_str());
    EXPECT_EQ(std::string(bytes, bytes + size), "one\r\ntwo");
    EXPECT_STREQ(text, "one\ntwo");
    // The caller owns both buffers and releases them with free().
    std::free(bytes);
    std::free(text);
}

}  // namespace
}  // namespace zelk::test
