// orlixpde-add-queue run as an administrator runs it, on the sandbox's cupsd:
// what CUPS then holds for the queue it made.
#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "cups_sandbox_env.h"

namespace orlix::cups_test {
namespace {

constexpr char kNewQueue[] = "orlix-added";

std::string PrinterAttribute(const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", kNewQueue);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, name);
  std::unique_ptr<ipp_t, decltype(&ippDelete)> response(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/"), ippDelete);
  ipp_attribute_t* attr = response ? ippFindAttribute(response.get(), name, IPP_TAG_ZERO) : nullptr;
  const char* value = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return value ? value : "";
}

TEST(AddQueue, TheQueueIsWhatAnAdministratorGets) {
  if (!SandboxRunning()) GTEST_SKIP() << "the CUPS sandbox does not run here";
  const std::string server_root = std::getenv("CUPS_SERVERROOT");
  const std::string filters = server_root.substr(0, server_root.rfind('/')) + "/filter";
  std::string out;
  ASSERT_EQ(RunProgram({"/usr/bin/env", "ORLIXPDE=" ORLIX_BUILD_DIR "/tools/orlixpde",
                        ORLIX_SAMPLES_DIR "/../scripts/orlixpde-add-queue", "--filter-dir", filters, kNewQueue,
                        "file:/dev/null", ORLIX_SAMPLES_DIR "/orlix-x7500.ppd"},
                       &out),
            0)
      << out;
  // Described by the PPD's NickName; a job whose ticket fails is aborted,
  // the queue goes on.
  EXPECT_EQ(PrinterAttribute("printer-info"), "Orlix X7500 PS v1.5");
  EXPECT_EQ(PrinterAttribute("printer-error-policy"), "abort-job");
  // lpadmin installed the PPD for the print system only.
  struct stat st {};
  const std::string ppd = server_root + "/ppd/" + kNewQueue + ".ppd";
  ASSERT_EQ(stat(ppd.c_str(), &st), 0) << ppd;
  const group* lp = getgrnam("lp");
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, lp->gr_gid);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  RunProgram({"/usr/sbin/lpadmin", "-x", kNewQueue});
}

}  // namespace
}  // namespace orlix::cups_test
