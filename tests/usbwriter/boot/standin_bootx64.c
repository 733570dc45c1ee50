/* A stand-in for efi\boot\bootx64.efi, for the boot tests: a UEFI application that prints
 * one line through the firmware's text output (which OVMF copies to the serial port) and
 * switches the machine off.
 *   x86_64-w64-mingw32-gcc-posix -nostdlib -ffreestanding -Wl,--subsystem,10 -e efi_main */
#include <stdint.h>

typedef struct TextOutput {
  void *reset;
  uint64_t (*output_string)(struct TextOutput *self, const uint16_t *text);
} TextOutput;

typedef struct {
  uint8_t header[24];
  void *get_time, *set_time, *get_wakeup_time, *set_wakeup_time;
  void *set_virtual_address_map, *convert_pointer;
  void *get_variable, *get_next_variable_name, *set_variable;
  void *get_next_high_monotonic_count;
  void (*reset_system)(uint32_t type, uint64_t status, uint64_t size, void *data);
} RuntimeServices;

typedef struct {
  uint8_t header[24];
  uint16_t *firmware_vendor;
  uint32_t firmware_revision;
  void *console_in_handle, *console_in;
  void *console_out_handle;
  TextOutput *console_out;
  void *standard_error_handle, *standard_error;
  RuntimeServices *runtime_services;
} SystemTable;

enum { kResetShutdown = 2 };

uint64_t efi_main(void *image, SystemTable *system) {
  (void)image;
  static const uint16_t line[] = u"\r\nBOOTX64-PROBE started by the firmware END\r\n";
  system->console_out->output_string(system->console_out, line);
  system->runtime_services->reset_system(kResetShutdown, 0, 0, 0);
  return 0;
}
