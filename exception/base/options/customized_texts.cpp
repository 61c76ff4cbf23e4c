/*
 * Holds the English default of every numbered text, in the order of TZivovaDuvTextId, and the
 * default page template of the web-server error page. The entries are positional: the n-th string
 * is text n, so inserting or removing one shifts every later text to the wrong identifier. The
 * static_assert catches only a wrong count, not a wrong order.
 */
#include "exception/base/options/customized_texts.h"

namespace zivovaduv {

namespace {

// Group comments follow the sections of the enum. Repeated words such as "ID", "Name" and "Type"
// are separate entries, one per identifier, so each can be customized on its own. The empty entry
// fills reserved number 153, so the four texts after it keep numbers 154 to 157.
constexpr auto kDefaultTexts = std::to_array<std::string_view>({
    // Message captions
    "Information.",
    "Question.",
    "Error.",
    // Exception dialog (detailed type)
    "Error occurred",
    "An error has occurred during program execution.\r\n"
    "Please read the following information for further details.",
    "General",
    "General Information",
    "Call Stack",
    "Call Stack Information",
    "Modules",
    "Modules Information",
    "Processes",
    "Processes Information",
    "Assembler",
    "Assembler Information",
    "CPU",
    "CPU Information",
    "&OK",
    "&Terminate",
    "&Restart",
    "&Details",
    "&Help",
    "&Send this error via Internet",
    "&Attach a Screenshot image",
    "&Copy to Clipboard",
    "Go to the Support Page",
    // Exception dialog (classic type)
    "The application has encountered a problem. We are sorry for the inconvenience.",
    "Restart application.",
    "Terminate application.",
    "Please tell us about this problem.",
    "We have created an error report that you can send to us. We will treat this report as "
    "confidential and anonymous.",
    "To see what data the error report contains,",
    "click here.",
    "What were you doing when the problem happended (optional)?",
    "Email address (optional):",
    "&Send Error Report",
    "&Don't Send",
    // General data
    "Application",
    "Start Date",
    "Name/Description",
    "Version Number",
    "Parameters",
    "Compilation Date",
    "Up Time",
    "Exception",
    "Date",
    "Address",
    "Module Name",
    "Module Version",
    "Type",
    "Message",
    "ID",
    "Count",
    "Status",
    "Note",
    "User",
    "ID",
    "Name",
    "Email",
    "Company",
    "Privileges",
    "Active Controls",
    "Form Class",
    "Form Text",
    "Control Class",
    "Control Text",
    "Computer",
    "Name",
    "Total Memory",
    "Free Memory",
    "Total Disk",
    "Free Disk",
    "System Up Time",
    "Processor",
    "Display Mode",
    "Display DPI",
    "Video Card",
    "Printer",
    "Operating System",
    "Type",
    "Build #",
    "Update",
    "Language",
    "Charset",
    "Network",
    "IP Address",
    "Submask",
    "Gateway",
    "DNS 1",
    "DNS 2",
    "DHCP",
    "Custom Information",
    // Call stack columns
    "Address",
    "Module",
    "Unit",
    "Class",
    "Procedure/Method",
    "Line",
    // Threads data
    "Main",
    "Exception Thread",
    "Running Thread",
    "Calling Thread",
    "ID",
    "Priority",
    "Class",
    // Leaks data
    "Memory Leak",
    "Data",
    "Type",
    "Total size",
    "Count",
    // Send dialog
    "Send.",
    "Message",
    "Resolving DNS...",
    "Login...",
    "Connecting with server...",
    "Connected with server.",
    "Sending message...",
    "Message sent.",
    "Select project...",
    "Searching...",
    "Modifying...",
    "Disconnecting...",
    "Disconnected.",
    // Reproduce dialog
    "Request",
    "Please describe the steps to reproduce the error:",
    "&OK",
    // Modules list columns
    "Handle",
    "Name",
    "Description",
    "Version",
    "Size",
    "Modified",
    "Path",
    // Processes list columns
    "ID",
    "Name",
    "Description",
    "Version",
    "Memory",
    "Priority",
    "Threads",
    "Path",
    // CPU
    "Registers",
    "Stack",
    "Memory Dump",
    // Send messages
    "The message was sent successfully.",
    "Sorry, sending the message didn't work.",
    "These BUG is just closed.\r\nContact the program support to obtain an update.",
    "Unknown error.",
    "Invalid login request.",
    "Invalid search request.",
    "Invalid selection request.",
    "Invalid insert request.",
    "Invalid modify request.",
    // Other messages (153 is reserved)
    "",
    "Multi Free memory leak.",
    "Memory Overrun leak.",
    "The application seems to be frozen.",
    "Invalid email.",
});
// Fails the build when an entry is added or lost; two entries swapped within the list still
// compile.
static_assert(kDefaultTexts.size() == kCustomizedTextCount);

}  // namespace

// The array is a constant with program lifetime, and its views point at string literals, so the
// returned reference and views stay valid.
const TZivovaDuvTexts& DefaultCustomizedTexts() {
    return kDefaultTexts;
}

// Lines end in CR LF. The report text is set in a monospace font, so aligned columns such as the
// assembler comments stay aligned. The view refers to a literal and stays valid.
std::string_view DefaultHTMLLayout() {
    return "<html>\r\n"
           "  <head>\r\n"
           "  </head>\r\n"
           "  <body TopMargin=10 LeftMargin=10>\r\n"
           "    <table width=\"100%\" border=\"0\">\r\n"
           "      <tr>\r\n"
           "        <td nowrap>\r\n"
           "          <font face=\"Lucida Console, Courier\" size=\"2\">\r\n"
           "            <%HTML_TAG%>\r\n"
           "          </font>\r\n"
           "        </td>\r\n"
           "      </tr>\r\n"
           "    </table>\r\n"
           "  </body>\r\n"
           "</html>";
}

}  // namespace zivovaduv
