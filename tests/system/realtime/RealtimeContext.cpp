// Built by clang with -fsanitize=realtime; the rest of the program by the project's compiler.
// Kept free of JUCE on purpose: this clang cannot compile JUCE 7.0.5's hosting headers.
namespace kelvo::test
{

void callInRealtimeContext (void (*fn) (void*), void* context) [[clang::nonblocking]]
{
    fn (context);
}

} // namespace kelvo::test
